// A changed program's session (stepping's WorkerSession), with what only
// its long records need of the page: the trace table's rows of a long run
// (trace/table/long-rows.js), and Save as CSV of more than LONG_CSV rows,
// made into a file a few thousand rows a task (csvFile), the link followed
// to it once it is made.  A shorter record's CSV the page's own controls
// make, as for the page's own program.
import { WorkerSession } from "../stepping/worker-session.js";
import { LongRows } from "../trace/table/long-rows.js";

const LONG_CSV = 50_000; // rows
let following = false; // the click that follows the link to a long record's file, once it is made

export class ChangedSession extends WorkerSession {
  Rows = LongRows; // the trace table's, for this session

  // Save as CSV pressed (event); rows(from, to) gives those pauses' rows.
  // True where this session saves the CSV itself.
  saveCsv(event, rows) {
    if (following) {
      following = false;
      return true;
    }
    if (this.pauses.length <= LONG_CSV) return false;
    event.preventDefault();
    const link = event.currentTarget;
    this.csvFile(rows).then((file) => {
      if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(file);
      following = true;
      link.click();
    });
    return true;
  }
}

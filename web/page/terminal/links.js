// Links that a program writes to the terminal (OSC 8): one opens only once
// the learner has said so, asked in the page's language, and only where
// it is a web address.  deret's own program writes none; a changed one may
// (editing installs this with the editor).  translate: the page's texts.
export function askBeforeLinks(term, translate) {
  term.options.linkHandler = {
    activate(event, uri) {
      if (/^https?:/i.test(uri) && window.confirm(translate("openLink", { uri }))) window.open(uri, "_blank", "noopener");
    },
  };
}

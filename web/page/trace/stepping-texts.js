// What only stepping says, in English, the masters, and in Indonesian: the
// view of main's variables and of what std::cout holds, the trace table,
// the timeline, the breakpoints and links, and the status of a pause.  It
// comes into the page with stepping's script (controls.js), which adds it to the
// catalogue of texts.js; texts.test.mjs holds it to the same rules.
export const STEPPING_TEXTS = {
  en: {
    variables: "main's variables",
    variable: "Variable",
    value: "Value",
    changed: "changed",
    notDeclared: "not declared yet",
    outOfScope: "not in scope here",
    notRead: "a type the page does not show",
    paused: "Paused. Next to run: line {line}.",
    pausedChanged: "Paused. Next to run: line {line}. Changed: {changes}.",
    recorded: "Recorded pause {pause} of {pauses}. Next to run then: line {line}.",
    recordedChanged: "Recorded pause {pause} of {pauses}. Next to run then: line {line}. Changed: {changes}.",
    runsOn: "The program runs on to its next breakpoint, or to its end. Stop, or Ctrl+C in the terminal, stops it.",
    runsToEnd: "The program runs on without pausing. Stop, or Ctrl+C in the terminal, stops it.",
    recordFull: "The record is full: it holds {pauses} pauses, the most the page keeps of a run. The program " +
      "runs on without pausing; Stop, or Ctrl+C in the terminal, stops it.",
    runEnded: "The run has ended with exit status {status}.",
    waitsForLine: "Line {line} waits for input: type a line in the terminal and press Enter.",
    held: "Held by std::cout, not yet shown",
    nothingHeld: "(nothing)",
    heldNote: "std::cout writes what it holds to the terminal at a line end with std::endl, " +
      "and before any operation on std::cin.",
    heldSee: "See the comment at line",
    trace: "Trace table",
    pauseNumber: "Pause",
    line: "Line",
    written: "Written since the pause before",
    heldShort: "Held by std::cout",
    traceLegend: "– not declared yet. × not in scope here. * changed since the pause before. ↵ is a line end. " +
      "Choose a row to show its pause.",
    traceSideways: "The table is wider than the screen: scroll it sideways to see every column.",
    pauseOf: "Pause {pause} of {pauses}",
    copyLink: "Copy link",
    saveCsv: "Save as CSV",
    linkCopied: "The link to pause {pause} is copied.",
    linkNotCopied: "The link could not be copied. Here it is: {link}",
    breakpointAt: "Breakpoint at line {line}",
    linkIgnored: "Ignored in the address: {parts}. A link can name a pause by its number (1, 2, 3, …) " +
      "and breakpoints on lines where the program pauses.",
    pastWait: "The address names pause {pause}, but the program waits for input after pause {pauses}, " +
      "at line {line}: type a line in the terminal and press Enter.",
    edit: "Edit the program",
    editLoading: "Loading the editor and the compiler from {file}…",
    editMissing: "The editor and the compiler are in a file of their own, {file}, which this page could not read. " +
      "Put it in the same folder as this page and press Edit the program again, or choose it below.",
    editDamaged: "The file {file} is not the one this page was made with, so it was not used. " +
      "Download it again with the page, or choose the right one below.",
    pickCompiler: "The file with the editor and the compiler:",
    codeIgnored: "The program in the address could not be read ({reason}), so the page runs its own program.",
    codeBase64: "it is not in base64url",
    codeInflate: "it is not compressed as a link's program is",
    codeUtf8: "it is not UTF-8 text",
    codeSize: "it is longer than 64 KiB",
  },
  id: {
    variables: "Variabel main",
    variable: "Variabel",
    value: "Nilai",
    changed: "berubah",
    notDeclared: "belum dideklarasikan",
    outOfScope: "di luar ruang lingkupnya",
    notRead: "tipe yang tidak ditampilkan halaman ini",
    paused: "Dijeda. Berikutnya dijalankan: baris {line}.",
    pausedChanged: "Dijeda. Berikutnya dijalankan: baris {line}. Berubah: {changes}.",
    recorded: "Jeda terekam {pause} dari {pauses}. Berikutnya dijalankan saat itu: baris {line}.",
    recordedChanged: "Jeda terekam {pause} dari {pauses}. Berikutnya dijalankan saat itu: baris {line}. " +
      "Berubah: {changes}.",
    runsOn: "Program berjalan terus sampai titik henti berikutnya, atau sampai selesai. Tekan Hentikan, atau Ctrl+C di terminal, untuk menghentikannya.",
    runsToEnd: "Program berjalan terus tanpa dijeda. Tekan Hentikan, atau Ctrl+C di terminal, untuk menghentikannya.",
    recordFull: "Rekaman sudah penuh: berisi {pauses} jeda, jumlah terbanyak yang disimpan halaman ini untuk " +
      "satu kali program dijalankan. Program berjalan terus tanpa dijeda; tekan Hentikan, atau Ctrl+C di " +
      "terminal, untuk menghentikannya.",
    runEnded: "Program telah selesai dengan status keluar {status}.",
    waitsForLine: "Baris {line} menunggu masukan: ketik satu baris di terminal, lalu tekan Enter.",
    held: "Ditahan std::cout, belum tampil",
    nothingHeld: "(kosong)",
    heldNote: "std::cout baru menuliskan isinya ke terminal di akhir baris dengan std::endl, " +
      "dan sebelum setiap operasi pada std::cin.",
    heldSee: "Lihat komentar di baris",
    trace: "Tabel penelusuran",
    pauseNumber: "Jeda",
    line: "Baris",
    written: "Ditulis sejak jeda sebelumnya",
    heldShort: "Ditahan std::cout",
    traceLegend: "– belum dideklarasikan. × di luar ruang lingkupnya. * berubah sejak jeda sebelumnya. " +
      "↵ adalah akhir baris. Pilih satu baris tabel untuk menampilkan jedanya.",
    traceSideways: "Tabel ini lebih lebar daripada layar: gulir ke samping untuk melihat semua kolom.",
    pauseOf: "Jeda {pause} dari {pauses}",
    copyLink: "Salin tautan",
    saveCsv: "Simpan sebagai CSV",
    linkCopied: "Tautan ke jeda {pause} sudah disalin.",
    linkNotCopied: "Tautan tidak dapat disalin. Ini tautannya: {link}",
    breakpointAt: "Titik henti di baris {line}",
    linkIgnored: "Bagian alamat ini diabaikan: {parts}. Tautan hanya dapat memuat nomor jeda (1, 2, 3, …) " +
      "dan titik henti di baris tempat program dijeda.",
    pastWait: "Alamat ini menunjuk jeda {pause}, tetapi program menunggu masukan setelah jeda {pauses}, " +
      "di baris {line}: ketik satu baris di terminal, lalu tekan Enter.",
    edit: "Ubah program",
    editLoading: "Memuat editor dan kompilator dari {file}…",
    editMissing: "Editor dan kompilator ada di berkas tersendiri, {file}, yang tidak dapat dibaca halaman ini. " +
      "Letakkan berkas itu di folder yang sama dengan halaman ini, lalu tekan Ubah program lagi, atau pilih berkasnya di bawah.",
    editDamaged: "Berkas {file} bukan berkas yang dibuat bersama halaman ini, jadi tidak digunakan. " +
      "Unduh lagi berkas itu bersama halamannya, atau pilih berkas yang benar di bawah.",
    pickCompiler: "Berkas berisi editor dan kompilator:",
    codeIgnored: "Program di alamat ini tidak dapat dibaca ({reason}), jadi halaman ini menjalankan programnya sendiri.",
    codeBase64: "bukan base64url",
    codeInflate: "tidak dimampatkan seperti program dalam tautan",
    codeUtf8: "bukan teks UTF-8",
    codeSize: "lebih panjang daripada 64 KiB",
  },
};

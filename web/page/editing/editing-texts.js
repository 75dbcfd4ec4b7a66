// What only editing says, in English, the masters, and in Indonesian: the
// editor and its buttons, the compiler's progress and failures, the link
// that holds a changed program, and how a changed program ended where it
// stopped at an error.  It comes in with editing.js, from the file beside
// the page; texts.test.mjs holds it to the same rules as the others.
export const EDITING_TEXTS = {
  en: {
    editorLabel: "main.cpp, the program's source",
    changedIntro: "The program that runs above is your changed main.cpp, compiled in this page.",
    editorReady: "Change the program in the editor below, then press Compile and run.",
    compile: "Compile and run",
    restore: "Restore the original",
    diagnostics: "What the compiler says",
    compilerLoading: "Loading the compiler: {done} of {total} MB.",
    compiling: "Compiling main.cpp…",
    compileFailedOne: "main.cpp did not compile: 1 error. The compiler's messages are below the editor.",
    compileFailed: "main.cpp did not compile: {errors} errors. The compiler's messages are below the editor.",
    refusedEmpty: "main.cpp is empty: there is nothing to compile.",
    refusedLarge: "main.cpp is longer than 64 KiB, more than the page compiles.",
    refusedUtf8: "main.cpp is not UTF-8 text, which the compiler reads.",
    refusedOther: "main.cpp was not compiled.",
    compilerBroken: "The compiler failed: {message}. The page runs its own program again.",
    noJspi: "This browser cannot run a changed program: it lacks JavaScript Promise Integration " +
      "for WebAssembly. The page's own program still runs.",
    changedRuns: "The changed program runs. Stop, or Ctrl+C in the terminal, stops it.",
    fromLink: "The program came from the link.",
    trapStack: "The program stopped at a stack overflow: a function called itself too deeply " +
      "(a recursion without end?). Exit status {status}.",
    trapDivide: "The program stopped at a division by zero. Exit status {status}.",
    trapAbort: "The program stopped: abort() was called, or an error that would throw an exception, " +
      "such as at() out of range. Exit status {status}.",
    trapMemory: "The program stopped: it used up all the memory it may have (64 MiB). Exit status {status}.",
    trapOther: "The program stopped with an error: {message}. Exit status {status}.",
    trapWhere: "main was at line {line}.",
    openLink: "The program wrote a link to {uri}. Open it in a new tab?",
  },
  id: {
    editorLabel: "main.cpp, kode sumber program",
    changedIntro: "Program yang berjalan di atas adalah main.cpp yang Anda ubah, yang dikompilasi di halaman ini.",
    editorReady: "Ubah program di editor di bawah, lalu tekan Kompilasi dan jalankan.",
    compile: "Kompilasi dan jalankan",
    restore: "Kembalikan program asli",
    diagnostics: "Pesan kompilator",
    compilerLoading: "Memuat kompilator: {done} dari {total} MB.",
    compiling: "Mengompilasi main.cpp…",
    compileFailedOne: "main.cpp tidak dapat dikompilasi: 1 kesalahan. Pesan kompilator ada di bawah editor.",
    compileFailed: "main.cpp tidak dapat dikompilasi: {errors} kesalahan. Pesan kompilator ada di bawah editor.",
    refusedEmpty: "main.cpp kosong: tidak ada yang dapat dikompilasi.",
    refusedLarge: "main.cpp lebih panjang daripada 64 KiB, melebihi batas yang dikompilasi halaman ini.",
    refusedUtf8: "main.cpp bukan teks UTF-8, padahal kompilator membaca UTF-8.",
    refusedOther: "main.cpp tidak dikompilasi.",
    compilerBroken: "Kompilator gagal: {message}. Halaman ini menjalankan lagi programnya sendiri.",
    noJspi: "Peramban ini tidak dapat menjalankan program yang diubah: peramban ini tidak memiliki " +
      "JavaScript Promise Integration untuk WebAssembly. Program asli halaman ini tetap berjalan.",
    changedRuns: "Program yang diubah sedang berjalan. Tekan Hentikan, atau Ctrl+C di terminal, untuk menghentikannya.",
    fromLink: "Program ini berasal dari tautan.",
    trapStack: "Program berhenti karena tumpukan (stack) penuh: sebuah fungsi memanggil dirinya terlalu dalam " +
      "(rekursi tanpa akhir?). Status keluar {status}.",
    trapDivide: "Program berhenti karena pembagian dengan nol. Status keluar {status}.",
    trapAbort: "Program berhenti: abort() dipanggil, atau terjadi kesalahan yang akan melempar eksepsi, " +
      "misalnya at() di luar jangkauan. Status keluar {status}.",
    trapMemory: "Program berhenti: program memakai habis memori yang boleh dipakainya (64 MiB). " +
      "Status keluar {status}.",
    trapOther: "Program berhenti karena kesalahan: {message}. Status keluar {status}.",
    trapWhere: "Saat itu main berada di baris {line}.",
    openLink: "Program menulis tautan ke {uri}. Buka di tab baru?",
  },
};

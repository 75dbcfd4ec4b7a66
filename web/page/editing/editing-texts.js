// What only editing says, in English, the masters, and in Indonesian: the
// editor and its buttons, the compiler's progress and failures, the link
// that holds a changed program, how a changed program ended where it
// stopped at an error, and what the errors a first course meets most mean
// (explain.js).  It comes in with editing.js, from the file beside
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
    compileStopped: "The compile was stopped. The page runs its own program again; press Compile and run to " +
      "compile main.cpp anew.",
    compileTooLong: "The compile took longer than {seconds} seconds, so the page stopped it. Make the program smaller " +
      "or simpler (a macro that expands very many times?), then press Compile and run again. The page runs its own " +
      "program meanwhile.",
    compilerOutOfMemory: "The compiler ran out of memory while compiling main.cpp: the program is too big for it (a " +
      "macro or a template that grows without end?). Make it smaller, then press Compile and run again. The page " +
      "runs its own program meanwhile.",
    compilerCrashed: "The compiler itself stopped with an error ({message}): this is not a fault of your program. " +
      "Press Compile and run to try again; if it happens again, reload the page. The page runs its own program " +
      "meanwhile.",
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
    explainSemicolon: "Each statement ends with a semicolon: put ; at the end of the statement before this point " +
      "(often on the line above).",
    explainStdPrefix: "{name} belongs to std, the standard library's namespace: write std::{name}.",
    explainInclude: "std is declared by the standard library's headers: add #include <iostream> at the top of the " +
      "file, and the header of anything else you use, such as <string>.",
    explainUndeclared: "The name {name} is not declared here. Check its spelling and its capital letters, and declare " +
      "it before you use it (a variable declared inside { } exists only there).",
    explainUnknownType: "{name} is not a type the compiler knows: check its spelling (int, double, char, bool, " +
      "std::string) and the #include it needs.",
    explainStdMember: "std has no {name} here: check its spelling (std::cout, std::cin, std::endl), or add the " +
      "#include of the header that declares it (std::string needs <string>, std::vector <vector>, std::sqrt <cmath>).",
    explainBrace: "A { is not closed: each block opened with { needs a } of its own. Count them, or let the " +
      "indentation show where one is missing.",
    explainExtraBrace: "This } closes nothing: there is one } too many, or a { is missing before it.",
    explainParen: "A ( is not closed: each ( needs a ) of its own before the statement ends.",
    explainType: "The value does not fit the type it is given to, such as text into an int: give it a value of the " +
      "right type, or change the variable's type.",
    explainArguments: "The call of {name} does not fit its parameters: check how many values it is given, and of " +
      "which types, against its declaration.",
    explainAssignCondition: "= gives a variable a value; to compare two values in a condition, write ==.",
    explainReturn: "A function whose type is not void must give back a value: end every way through it with return " +
      "and a value.",
    explainRedefinition: "{name} is declared twice in the same place: give one of them another name, or remove the " +
      "second declaration (to change a variable, write name = value, without its type).",
    explainHeader: "There is no header {name}: check its spelling (<iostream>, <string>, <vector>, <cmath>).",
    goToLine: "Go to line {line}, column {column} in the editor",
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
    compileStopped: "Kompilasi dihentikan. Halaman ini kembali menjalankan programnya sendiri; tekan Kompilasi " +
      "dan jalankan untuk mengompilasi main.cpp lagi.",
    compileTooLong: "Kompilasi memakan waktu lebih dari {seconds} detik, jadi halaman ini menghentikannya. Buat " +
      "program lebih kecil atau lebih sederhana (ada makro yang diperluas sangat banyak kali?), lalu tekan " +
      "Kompilasi dan jalankan lagi. Sementara itu halaman ini menjalankan programnya sendiri.",
    compilerOutOfMemory: "Kompilator kehabisan memori saat mengompilasi main.cpp: program ini terlalu besar baginya " +
      "(ada makro atau template yang tumbuh tanpa akhir?). Perkecil programnya, lalu tekan Kompilasi dan jalankan " +
      "lagi. Sementara itu halaman ini menjalankan programnya sendiri.",
    compilerCrashed: "Kompilator sendiri berhenti karena galat ({message}): ini bukan kesalahan program Anda. Tekan " +
      "Kompilasi dan jalankan untuk mencoba lagi; jika terjadi lagi, muat ulang halaman ini. Sementara itu halaman " +
      "ini menjalankan programnya sendiri.",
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
    explainSemicolon: "Setiap pernyataan diakhiri titik koma: tambahkan ; di akhir pernyataan sebelum titik ini " +
      "(sering kali di baris sebelumnya).",
    explainStdPrefix: "{name} termasuk std, namespace pustaka standar: tulis std::{name}.",
    explainInclude: "std dideklarasikan oleh header pustaka standar: tambahkan #include <iostream> di awal berkas, " +
      "juga header untuk hal lain yang Anda pakai, misalnya <string>.",
    explainUndeclared: "Nama {name} belum dideklarasikan di sini. Periksa ejaan dan huruf besar-kecilnya, lalu " +
      "deklarasikan sebelum Anda memakainya (variabel yang dideklarasikan di dalam { } hanya ada di sana).",
    explainUnknownType: "{name} bukan tipe yang dikenal kompilator: periksa ejaannya (int, double, char, bool, " +
      "std::string) dan #include yang dibutuhkannya.",
    explainStdMember: "std tidak punya {name} di sini: periksa ejaannya (std::cout, std::cin, std::endl), atau " +
      "tambahkan #include untuk header yang mendeklarasikannya (std::string butuh <string>, std::vector butuh " +
      "<vector>, std::sqrt butuh <cmath>).",
    explainBrace: "Ada { yang belum ditutup: setiap blok yang dibuka dengan { perlu } sendiri. Hitung pasangannya, " +
      "atau lihat indentasi untuk menemukan yang kurang.",
    explainExtraBrace: "} ini tidak menutup apa pun: ada satu } yang berlebih, atau ada { yang kurang sebelumnya.",
    explainParen: "Ada ( yang belum ditutup: setiap ( perlu ) sendiri sebelum pernyataan berakhir.",
    explainType: "Nilai ini tidak cocok dengan tipe tujuannya, misalnya teks yang dimasukkan ke int: berikan nilai " +
      "dengan tipe yang benar, atau ubah tipe variabelnya.",
    explainArguments: "Pemanggilan {name} tidak cocok dengan parameternya: periksa berapa nilai yang diberikan, " +
      "dan tipenya, dibandingkan dengan deklarasinya.",
    explainAssignCondition: "= memberi nilai pada variabel; untuk membandingkan dua nilai dalam kondisi, tulis ==.",
    explainReturn: "Fungsi yang tipenya bukan void harus mengembalikan nilai: akhiri setiap jalur di dalamnya " +
      "dengan return dan sebuah nilai.",
    explainRedefinition: "{name} dideklarasikan dua kali di tempat yang sama: beri salah satunya nama lain, atau " +
      "hapus deklarasi kedua (untuk mengubah nilai variabel, tulis nama = nilai, tanpa tipenya).",
    explainHeader: "Tidak ada header {name}: periksa ejaannya (<iostream>, <string>, <vector>, <cmath>).",
    goToLine: "Ke baris {line}, kolom {column} di editor",
    openLink: "Program menulis tautan ke {uri}. Buka di tab baru?",
  },
};

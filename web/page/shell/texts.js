// Every text of the page's own, in English, the masters, and in Indonesian;
// what only stepping says is in stepping-texts.js, which comes in with it.
// build.mjs writes the English ones into the page; language.js puts in the
// language the reader's browser asks for, or the one the reader chooses.
// {name} stands for a value that the page fills in.  texts.test.mjs holds
// the Indonesian to every key and value of the English.
export const TEXTS = {
  en: {
    title: "deret {version}",
    description: "deret {version}: a small console program, running in this page",
    intro: "A small console program with Indonesian texts: it prints the running sums of 0 to 9, " +
      "computed by two kinds of loop, then waits until you press Enter. " +
      "It runs here in your browser, offline. Step runs it one line at a time, " +
      "showing the line that runs next and the values of main's variables.",
    languages: "Language of this page",
    enter: "Enter",
    again: "Run again",
    stop: "Stop",
    step: "Step",
    back: "Back",
    continue: "Continue",
    loading: "Loading deret…",
    exited: "deret has ended with exit status {status}.",
    interrupted: "deret was interrupted with Ctrl+C and ended with exit status {status}.",
    stopped: "deret stopped with an error: {error}",
    unloadable: "deret could not be loaded: {error}",
    unsupported: "This browser cannot run deret: it needs WebAssembly and DecompressionStream, " +
      "which every current browser has.",
    noscript: "deret needs JavaScript and WebAssembly to run in this page.",
    source: "The program's source: src/main.cpp",
    sourceIntro: "This is the C++ file that runs above, exactly as it was compiled into this page.",
    save: "Save main.cpp",
    sourceBuild: "To build and run main.cpp on your own computer, save it, then run one of these in the folder you saved it to:",
    gcc: "On Linux, with g++",
    clang: "On Linux, with clang++",
    mingw: "On Windows, with MinGW-w64's g++ (in cmd)",
    notices: "Licences of the code in this page",
  },
  id: {
    title: "deret {version}",
    description: "deret {version}: program konsol kecil yang berjalan di halaman ini",
    intro: "Program konsol kecil dengan teks berbahasa Indonesia: program ini menampilkan jumlah " +
      "kumulatif bilangan 0 sampai 9, yang dihitung dengan dua jenis perulangan, lalu menunggu " +
      "sampai Anda menekan Enter. Program ini berjalan di peramban Anda, tanpa internet. " +
      "Tombol Langkah menjalankannya baris demi baris, sambil menunjukkan baris yang akan dijalankan berikutnya " +
      "dan nilai variabel main.",
    languages: "Bahasa halaman ini",
    enter: "Enter",
    again: "Jalankan lagi",
    stop: "Hentikan",
    step: "Langkah",
    back: "Mundur",
    continue: "Lanjutkan",
    loading: "Memuat deret…",
    exited: "deret telah selesai dengan status keluar {status}.",
    interrupted: "deret dihentikan dengan Ctrl+C dan selesai dengan status keluar {status}.",
    stopped: "deret berhenti karena kesalahan: {error}",
    unloadable: "deret tidak dapat dimuat: {error}",
    unsupported: "Peramban ini tidak dapat menjalankan deret: deret memerlukan WebAssembly dan " +
      "DecompressionStream, yang dimiliki setiap peramban terkini.",
    noscript: "deret memerlukan JavaScript dan WebAssembly untuk berjalan di halaman ini.",
    source: "Kode sumber program: src/main.cpp",
    sourceIntro: "Inilah berkas C++ yang berjalan di atas, persis seperti yang dikompilasi ke dalam halaman ini.",
    save: "Simpan main.cpp",
    sourceBuild: "Untuk mengompilasi dan menjalankan main.cpp di komputer Anda sendiri, simpan berkasnya, " +
      "lalu jalankan salah satu perintah berikut di folder tempat Anda menyimpannya:",
    gcc: "Di Linux, dengan g++",
    clang: "Di Linux, dengan clang++",
    mingw: "Di Windows, dengan g++ dari MinGW-w64 (di cmd)",
    notices: "Lisensi kode di halaman ini",
  },
};

// The names of the languages, each written in itself, for the switch.
export const LANGUAGE_NAMES = { id: "Bahasa Indonesia", en: "English" };

// The text under name in language, with its {values} filled in.
export function text(language, name, values = {}) {
  return TEXTS[language][name].replace(/\{(\w+)\}/g, (all, key) => (key in values ? String(values[key]) : all));
}

// More texts, as stepping brings its own when it comes in: { en: {...}, id: {...} }.
export function addTexts(more) {
  for (const [language, texts] of Object.entries(more)) Object.assign(TEXTS[language], texts);
}

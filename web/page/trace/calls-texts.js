// What stepping says of a program's own functions, in English, the
// masters, and in Indonesian: the calls, Step over and Step out, the trace
// table's Function and Depth, and what a function gave back.  It comes in
// with trace/calls.js, in editing's script.
export const CALLS_TEXTS = {
  en: {
    variablesOf: "Variables of",
    frames: "Calls: the one running now at the top",
    frameAt: "{function}, line {line}",
    stepOver: "Step over",
    stepOut: "Step out",
    stepKeys: "Keys: F10 steps over a call, Shift+F11 steps out of one.",
    function: "Function",
    depth: "Depth",
    returned: "{function} returned {value}.",
    returnedVoid: "{function} has returned.",
  },
  id: {
    variablesOf: "Variabel",
    frames: "Panggilan: yang sedang berjalan ada paling atas",
    frameAt: "{function}, baris {line}",
    stepOver: "Lewati panggilan",
    stepOut: "Keluar dari fungsi",
    stepKeys: "Tombol: F10 melewati satu panggilan, Shift+F11 keluar dari fungsi.",
    function: "Fungsi",
    depth: "Kedalaman",
    returned: "{function} mengembalikan {value}.",
    returnedVoid: "{function} sudah selesai.",
  },
};

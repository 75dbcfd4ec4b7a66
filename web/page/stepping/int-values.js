// What values.js gives, for a main whose variables are all ints, as the
// build bundles it in its place for such a main (build.mjs): each value in
// decimal, the table's types left out.
export const formatted = (view, address) => String(view.getInt32(address, true));

int main() {
    int sum = 0;
    for (int i = 0; i < 3; i++) {
        sum += i;
        // The loop's step is on line 3 again, further back
        // than a special opcode of the line program steps:
        // an advance_line by a negative number.
        //
        //
        sum += 1;
    }
    return sum;
}

/* Starts a program in this console with Enter already waiting in the
 * console's input, as when a person pressed Enter before it started.
 *
 *     enter_first PROGRAM
 *
 * Writes the key's press and release into the console's input buffer, then
 * starts PROGRAM (a Windows path) in the same console, waits for it and
 * exits with its status.  Exits 2, saying why, where it cannot. */
#include <windows.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    INPUT_RECORD keys[2];
    STARTUPINFOA startup;
    PROCESS_INFORMATION child;
    DWORD written = 0, status = 2;
    HANDLE input;
    int n;

    if (argc != 2) {
        fputs("usage: enter_first PROGRAM\n", stderr);
        return 2;
    }
    input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (input == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "enter_first: no console input (error %lu)\n", GetLastError());
        return 2;
    }
    ZeroMemory(keys, sizeof keys);
    for (n = 0; n < 2; ++n) {
        KEY_EVENT_RECORD *key = &keys[n].Event.KeyEvent;
        keys[n].EventType = KEY_EVENT;
        key->bKeyDown = n == 0;
        key->wRepeatCount = 1;
        key->wVirtualKeyCode = VK_RETURN;
        key->wVirtualScanCode = 0x1C;
        key->uChar.UnicodeChar = L'\r';
    }
    if (!WriteConsoleInputW(input, keys, 2, &written) || written != 2) {
        fprintf(stderr, "enter_first: cannot write the key (error %lu)\n", GetLastError());
        return 2;
    }
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(argv[1], NULL, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
        fprintf(stderr, "enter_first: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    return (int)status;
}

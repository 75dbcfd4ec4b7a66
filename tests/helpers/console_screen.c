/* Prints what the console window of a running Windows program shows, read
 * exactly through the console API rather than from pixels.
 *
 *     console_screen NAME.exe
 *
 * Finds the process NAME.exe, attaches to its console and prints the
 * cursor's position as "cursor COLUMN ROW", then the screen buffer's rows
 * from the top, each with its trailing blanks cut, down to the last row
 * that holds text or the cursor.  Exits 1, saying why, where it cannot. */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static DWORD find_process(const char *name)
{
    DWORD pid = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    if (Process32First(snapshot, &entry)) {
        do {
            if (_stricmp(entry.szExeFile, name) == 0) {
                pid = entry.th32ProcessID;
                break;
            }
        } while (Process32Next(snapshot, &entry));
    }
    CloseHandle(snapshot);
    return pid;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: console_screen NAME.exe\n");
        return 2;
    }
    /* Written to only after leaving the other program's console. */
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD pid = find_process(argv[1]);
    if (pid == 0) {
        fprintf(stderr, "console_screen: no process %s\n", argv[1]);
        return 1;
    }
    FreeConsole();
    if (!AttachConsole(pid)) {
        fprintf(stderr, "console_screen: cannot attach to %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
        FreeConsole();
        fprintf(stderr, "console_screen: cannot read the console: error %lu\n", GetLastError());
        return 1;
    }

    SHORT width = info.dwSize.X;
    SHORT height = info.dwSize.Y;
    size_t size = 64 + (size_t)height * ((size_t)width + 1);
    char *text = malloc(size);
    char *row = malloc((size_t)width);
    if (!text || !row)
        return 1;
    int length = snprintf(text, size, "cursor %d %d\n", info.dwCursorPosition.X, info.dwCursorPosition.Y);
    int shown = length; /* the length up to the last row worth printing */
    for (SHORT y = 0; y < height; ++y) {
        DWORD read = 0;
        COORD at = {0, y};
        ReadConsoleOutputCharacterA(screen, row, (DWORD)width, at, &read);
        while (read > 0 && row[read - 1] == ' ')
            --read;
        memcpy(text + length, row, read);
        length += (int)read;
        text[length++] = '\n';
        if (read > 0 || y <= info.dwCursorPosition.Y)
            shown = length;
    }
    CloseHandle(screen);
    FreeConsole();

    DWORD written;
    WriteFile(out, text, (DWORD)shown, &written, NULL);
    return 0;
}

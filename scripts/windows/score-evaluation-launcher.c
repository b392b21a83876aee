/* The Start menu's way into 睿衡达成绩评估系统 on Windows (built by scripts/windows/make-installer.sh
 * and installed beside the program). The program finds its catalogue Data.mdb in its working folder
 * and never creates one; this starts it in the user's own working folder, the subfolder
 * 睿衡达成绩评估系统 of the Documents folder (what Windows Installer calls PersonalFolder), which is
 * made on the first start together with an empty catalogue from catalogue-init. An existing
 * catalogue is never touched. The folder is looked up at every start, for whoever starts it, so
 * every user of the computer has a folder of their own. */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

static const wchar_t kFolderName[] = L"睿衡达成绩评估系统";
static const wchar_t kCatalogueName[] = L"Data.mdb";

/* Shows a message (printf-style) and returns 1, the launcher's exit status after a failure. */
static int fail(const wchar_t* format, ...) {
    wchar_t text[4096];
    va_list arguments;
    va_start(arguments, format);
    _vsnwprintf(text, sizeof text / sizeof text[0] - 1, format, arguments);
    va_end(arguments);
    text[sizeof text / sizeof text[0] - 1] = L'\0';
    MessageBoxW(NULL, text, kFolderName, MB_OK | MB_ICONERROR);
    return 1;
}

/* The system's text for an error number, in the user's language. */
static const wchar_t* systemMessage(DWORD error) {
    static wchar_t text[1024];
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, text,
                       sizeof text / sizeof text[0], NULL) == 0) {
        swprintf(text, sizeof text / sizeof text[0], L"错误 %lu", (unsigned long)error);
    }
    return text;
}

/* Runs `program` (with `arguments`) in `folder`, without a console window, and waits for it. Its
 * standard output and error, which it writes in UTF-8, go to `output` (UTF-16). Returns its exit
 * status, or -1 with `output` holding the system's message when it cannot be started. */
static int runHidden(const wchar_t* program, const wchar_t* arguments, const wchar_t* folder, wchar_t* output,
                     size_t outputSize) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, NULL, TRUE};
    HANDLE readEnd = NULL;
    HANDLE writeEnd = NULL;
    output[0] = L'\0';
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        wcsncpy(output, systemMessage(GetLastError()), outputSize - 1);
        output[outputSize - 1] = L'\0';
        return -1;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    wchar_t commandLine[2 * MAX_PATH + 64];
    swprintf(commandLine, sizeof commandLine / sizeof commandLine[0], L"\"%ls\" %ls", program, arguments);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessW(program, commandLine, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, folder, &startup,
                                  &process);
    DWORD startError = GetLastError();
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        wcsncpy(output, systemMessage(startError), outputSize - 1);
        output[outputSize - 1] = L'\0';
        return -1;
    }

    /* Read to the end first, so that a long message cannot block the child on a full pipe. */
    char bytes[4096];
    DWORD length = 0;
    DWORD got = 0;
    while (ReadFile(readEnd, bytes + length, (DWORD)(sizeof bytes - 1 - length), &got, NULL) && got > 0) {
        length += got;
        if (length == sizeof bytes - 1) {
            break;
        }
    }
    CloseHandle(readEnd);
    int converted = MultiByteToWideChar(CP_UTF8, 0, bytes, (int)length, output, (int)outputSize - 1);
    output[converted > 0 ? converted : 0] = L'\0';

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return (int)status;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;

    /* The program's folder: the launcher's own. */
    wchar_t programFolder[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, programFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return fail(L"找不到程序所在的文件夹。\n%ls", systemMessage(GetLastError()));
    }
    wchar_t* lastSeparator = wcsrchr(programFolder, L'\\');
    if (lastSeparator != NULL) {
        *lastSeparator = L'\0';
    }
    wchar_t window[MAX_PATH];
    wchar_t initialiser[MAX_PATH];
    swprintf(window, MAX_PATH, L"%ls\\score-evaluation.exe", programFolder);
    swprintf(initialiser, MAX_PATH, L"%ls\\catalogue-init.exe", programFolder);

    /* The working folder, made when missing. */
    PWSTR documents = NULL;
    HRESULT found = SHGetKnownFolderPath(&FOLDERID_Documents, KF_FLAG_CREATE, NULL, &documents);
    if (FAILED(found)) {
        return fail(L"找不到“文档”文件夹。\n%ls", systemMessage((DWORD)found));
    }
    wchar_t folder[MAX_PATH];
    int written = swprintf(folder, MAX_PATH, L"%ls\\%ls", documents, kFolderName);
    CoTaskMemFree(documents);
    if (written < 0) {
        return fail(L"“文档”文件夹的路径太长。");
    }
    if (!CreateDirectoryW(folder, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return fail(L"无法建立工作文件夹 %ls。\n%ls", folder, systemMessage(GetLastError()));
    }

    /* An empty catalogue where there is none. catalogue-init refuses to touch an existing file, so
     * a catalogue that appears meanwhile is kept. */
    wchar_t catalogue[MAX_PATH];
    swprintf(catalogue, MAX_PATH, L"%ls\\%ls", folder, kCatalogueName);
    if (GetFileAttributesW(catalogue) == INVALID_FILE_ATTRIBUTES) {
        wchar_t output[2048];
        int status = runHidden(initialiser, kCatalogueName, folder, output, sizeof output / sizeof output[0]);
        if (status != 0 && GetFileAttributesW(catalogue) == INVALID_FILE_ATTRIBUTES) {
            return fail(L"无法在工作文件夹 %ls 中新建目录数据库 %ls。\n%ls", folder, kCatalogueName, output);
        }
    }

    /* The program, in the working folder; the launcher does not wait for it. */
    wchar_t windowCommand[MAX_PATH + 2];
    swprintf(windowCommand, MAX_PATH + 2, L"\"%ls\"", window);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(window, windowCommand, NULL, NULL, FALSE, 0, NULL, folder, &startup, &process)) {
        return fail(L"无法启动 %ls。\n%ls", window, systemMessage(GetLastError()));
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return 0;
}

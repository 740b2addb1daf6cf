// CreateFileA, WriteFile, CloseHandle, DeleteFileA, MoveFileExA, LocalAlloc and
// LocalFree on the emulated drive C:.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mapiemu/win32.h"
#include "tests/support/workstation.h"

namespace {

using testsupport::FreshWorkstation;
using testsupport::readFile;
using testsupport::writeFile;

// The default share mode of 0 lets no second handle in while this one is open. The caller closes
// the handle it gets.
HANDLE openFile(const char* path, DWORD access, DWORD disposition, DWORD share = 0) {
    return CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool writeText(HANDLE file, const std::string& text) {
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure.
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

TEST(Win32Files, CreationDispositionsAsDocumented) {
    FreshWorkstation workstation;
    writeFile(workstation.driveC("Out/existing.txt"), "old contents");
    struct Case {
        const char* path;
        DWORD disposition;
        // Compared on success too: OPEN_ALWAYS and CREATE_ALWAYS open the file and still report
        // ERROR_ALREADY_EXISTS when it was there before.
        DWORD lastError;  // after the call
        bool opens;
        std::string contentsAfterWrite;  // of the file after writing "new"
    };
    // Dispositions that keep the contents write from offset 0, so "new" covers "old" and leaves
    // "new contents". Those that truncate leave just "new". A missing file and a missing folder
    // give different errors.
    const Case cases[] = {
        {"C:\\Out\\existing.txt", CREATE_NEW, ERROR_FILE_EXISTS, false, "old contents"},
        {"C:\\Out\\existing.txt", OPEN_EXISTING, ERROR_SUCCESS, true, "new contents"},
        {"C:\\Out\\existing.txt", OPEN_ALWAYS, ERROR_ALREADY_EXISTS, true, "new contents"},
        {"C:\\Out\\existing.txt", TRUNCATE_EXISTING, ERROR_SUCCESS, true, "new"},
        {"C:\\Out\\existing.txt", CREATE_ALWAYS, ERROR_ALREADY_EXISTS, true, "new"},
        {"C:\\Out\\fresh.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false, ""},
        {"C:\\Out\\fresh.txt", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, false, ""},
        {"C:\\Out\\fresh.txt", CREATE_NEW, ERROR_SUCCESS, true, "new"},
        {"C:\\Missing\\fresh.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false, ""},
        {"C:\\Out", CREATE_ALWAYS, ERROR_ACCESS_DENIED, false, ""},
    };
    for (const Case& c : cases) {
        // Both files go back to their starting state, so no case depends on what an earlier one
        // wrote or created.
        writeFile(workstation.driveC("Out/existing.txt"), "old contents");
        std::filesystem::remove(workstation.driveC("Out/fresh.txt"));
        HANDLE file = openFile(c.path, GENERIC_WRITE, c.disposition);
        // Checked before anything else runs, since a later call could replace the last error.
        EXPECT_EQ(GetLastError(), c.lastError) << c.path << " " << c.disposition;
        ASSERT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
        if (!c.opens) continue;
        EXPECT_TRUE(writeText(file, "new"));
        EXPECT_TRUE(CloseHandle(file));
        // Cuts off the seven characters of "C:\Out\". The cases that get this far have their file
        // in that folder.
        std::string name = std::string(c.path).substr(std::string("C:\\Out\\").size());
        EXPECT_EQ(readFile(workstation.driveC("Out/" + name)), c.contentsAfterWrite) << c.path;
    }
}

TEST(Win32Files, RightsShareModesAndHandles) {
    FreshWorkstation workstation;
    writeFile(workstation.driveC("Out/locked.txt"), "read-only");
    ::chmod(workstation.driveC("Out/locked.txt").c_str(), 0444);
    // The missing write permission on the host file stands for the Windows read-only attribute.
    EXPECT_EQ(openFile("C:\\Out\\locked.txt", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // TRUNCATE_EXISTING needs GENERIC_WRITE, so this is refused as a bad combination of arguments
    // and not for the file's permissions.
    EXPECT_EQ(openFile("C:\\Out\\locked.txt", GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    HANDLE reader = openFile("C:\\Out\\locked.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Starts nonzero to show that a refused write sets the count to 0.
    DWORD written = 7;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(written, 0u);
    // Sharing has to agree in both directions: each handle reads, and each allows others to read.
    HANDLE secondReader = openFile("C:\\Out\\locked.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    EXPECT_NE(secondReader, INVALID_HANDLE_VALUE);
    // A share mode of 0 forbids the reading that the open handles already do, so the newcomer is
    // refused although it asks for no more than they have.
    HANDLE exclusive = openFile("C:\\Out\\locked.txt", GENERIC_READ, OPEN_EXISTING, 0);
    EXPECT_EQ(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(CloseHandle(secondReader));
    EXPECT_TRUE(CloseHandle(reader));
    // The handle value is dead after the first close; a second close fails and reports it.
    EXPECT_FALSE(CloseHandle(reader));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Win32Files, DeleteFileRemovesOnlyWhatWindowsWouldLetGo) {
    FreshWorkstation workstation;
    writeFile(workstation.driveC("Out/plain.txt"), "x");
    writeFile(workstation.driveC("Out/locked.txt"), "x");
    ::chmod(workstation.driveC("Out/locked.txt").c_str(), 0444);
    writeFile(workstation.driveC("Out/open.txt"), "x");
    writeFile(workstation.driveC("Out/shared.txt"), "x");
    // This handle allows others to read but not to delete, so it blocks DeleteFileA. The next one
    // grants FILE_SHARE_DELETE, and its file can go while the handle is still open.
    HANDLE exclusive = openFile("C:\\Out\\open.txt", GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ);
    HANDLE deletable = openFile("C:\\Out\\shared.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_DELETE);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    ASSERT_NE(deletable, INVALID_HANDLE_VALUE);
    struct Case {
        const char* path;
        DWORD lastError;  // ERROR_SUCCESS: deleted
    };
    // The order matters: the first case deletes plain.txt, and the second expects it to be gone.
    const Case cases[] = {
        {"C:\\Out\\plain.txt", ERROR_SUCCESS},
        {"C:\\Out\\plain.txt", ERROR_FILE_NOT_FOUND},
        {"C:\\Missing\\plain.txt", ERROR_PATH_NOT_FOUND},
        {"C:\\Out", ERROR_ACCESS_DENIED},
        {"C:\\Out\\locked.txt", ERROR_ACCESS_DENIED},
        {"C:\\Out\\open.txt", ERROR_SHARING_VIOLATION},
        {"C:\\Out\\shared.txt", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        // Cleared first, because the cases that succeed expect to find ERROR_SUCCESS afterwards.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(DeleteFileA(c.path) != FALSE, c.lastError == ERROR_SUCCESS) << c.path;
        EXPECT_EQ(GetLastError(), c.lastError) << c.path;
    }
    EXPECT_TRUE(CloseHandle(exclusive));
    EXPECT_TRUE(CloseHandle(deletable));
    // The same deletion that met a sharing violation succeeds once the handle is closed.
    EXPECT_TRUE(DeleteFileA("C:\\Out\\open.txt"));
    EXPECT_FALSE(std::filesystem::exists(workstation.driveC("Out/open.txt")));
    EXPECT_FALSE(std::filesystem::exists(workstation.driveC("Out/shared.txt")));
    EXPECT_TRUE(std::filesystem::exists(workstation.driveC("Out/locked.txt")));
}

TEST(Win32Files, AnAttachmentNameInTheAnsiCodePageIsAUtf8HostName) {
    FreshWorkstation workstation;
    std::filesystem::create_directories(workstation.driveC("Out"));
    // In the ANSI code page byte E9 is an accented e and byte 80 the euro sign; on the host they
    // become the UTF-8 sequences C3 A9 and E2 82 AC. The folder is found although "out" differs in
    // case from "Out".
    HANDLE file = openFile("C:\\out\\R\xE9sum\xE9 \x80.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A single call larger than 64 KiB must store everything and report the full 70000 bytes.
    EXPECT_TRUE(writeText(file, std::string(70000, 'z')));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(readFile(workstation.driveC("Out/R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt")).size(), 70000u);
}

// Sorted because directory iteration has no guaranteed order.
std::vector<std::string> namesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// What Windows refuses in a name, it refuses here with the same error; a DOS
// device name opens the device, whatever folder or extension it comes with.
TEST(Win32Files, NamesWindowsRefusesOrTakesForDevices) {
    FreshWorkstation workstation;
    std::filesystem::create_directories(workstation.driveC("Out"));
    // Wildcards, angle brackets, the pipe sign, quotes and control characters are covered. None of
    // these files exists, yet DeleteFileA reports the name and not a missing file, so the name is
    // judged first.
    for (const char* refused : {"C:\\Out\\a*b.txt", "C:\\Out\\what?.txt", "C:\\Out\\<in>.txt", "C:\\Out\\pipe|.txt",
                                "C:\\Out\\say\"hi\".txt", "C:\\Out\\tab\t.txt", "C:\\Out\\bell\x07"}) {
        EXPECT_EQ(openFile(refused, GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE) << refused;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << refused;
        EXPECT_FALSE(DeleteFileA(refused));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << refused;
    }
    // Case, an extension, a trailing dot and a blank before the extension don't hide a device
    // name. The last path opens even though its folder doesn't exist.
    for (const char* device : {"C:\\Out\\NUL", "C:\\Out\\nul.txt", "C:\\Out\\AUX.", "C:\\Out\\com1.txt",
                               "C:\\Out\\CON", "C:\\Out\\Prn.log", "C:\\Out\\lpt9 .log", "C:\\Missing\\NUL"}) {
        HANDLE file = openFile(device, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << device;
        EXPECT_TRUE(writeText(file, "into the device")) << device;
        EXPECT_TRUE(CloseHandle(file));
    }
    EXPECT_EQ(namesIn(workstation.driveC("Out")), std::vector<std::string>{}) << "devices keep nothing";

    // Trailing dots and blanks go from the name; COM0 and CONSOLE are files.
    for (const char* name : {"C:\\Out\\a.txt.", "C:\\Out\\b.txt . ", "C:\\Out\\COM0", "C:\\Out\\CONSOLE.txt"}) {
        // Dots and blanks are stripped from the end until neither is left: "b.txt . " loses a
        // blank, a dot and another blank to become "b.txt".
        HANDLE file = openFile(name, GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        EXPECT_TRUE(CloseHandle(file));
    }
    // Sorting goes by byte value, so the capitalised names come before the lower-case ones.
    EXPECT_EQ(namesIn(workstation.driveC("Out")),
              (std::vector<std::string>{"COM0", "CONSOLE.txt", "a.txt", "b.txt"}));
}

TEST(Win32Files, MoveFileExRenamesAndReplacesOnlyWhenAsked) {
    FreshWorkstation workstation;
    struct Case {
        const char* from;
        const char* to;
        DWORD flags;
        DWORD error;  // ERROR_SUCCESS when the rename happens
    };
    // An existing target needs MOVEFILE_REPLACE_EXISTING, and even that flag doesn't replace a
    // folder, a read-only file or a device. An unknown flag is refused before the existing target
    // is considered: the last case gives ERROR_INVALID_PARAMETER where the third gives
    // ERROR_ALREADY_EXISTS.
    const Case cases[] = {
        {"C:\\Out\\new.txt", "C:\\Out\\old.txt", MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS},
        {"C:\\Out\\new.txt", "C:\\Out\\fresh.txt", 0, ERROR_SUCCESS},
        {"C:\\Out\\new.txt", "C:\\Out\\old.txt", 0, ERROR_ALREADY_EXISTS},
        {"C:\\Out\\new.txt", "C:\\Out\\folder", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\Out\\new.txt", "C:\\Out\\readonly.txt", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\Out\\new.txt", "C:\\Out\\NUL", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\Out\\new.txt", "C:\\Out\\a*b.txt", MOVEFILE_REPLACE_EXISTING, ERROR_INVALID_NAME},
        {"C:\\Out\\new.txt", "C:\\Missing\\old.txt", MOVEFILE_REPLACE_EXISTING, ERROR_PATH_NOT_FOUND},
        {"C:\\Out\\gone.txt", "C:\\Out\\old.txt", MOVEFILE_REPLACE_EXISTING, ERROR_FILE_NOT_FOUND},
        {"C:\\Out\\new.txt", "C:\\Out\\old.txt", 0x80000000u, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // A successful case moves new.txt away, so the folder is rebuilt for each one. The
        // read-only file doesn't hinder this, as removing a file on the host takes write
        // permission on its folder.
        std::filesystem::remove_all(workstation.driveC("Out"));
        writeFile(workstation.driveC("Out/new.txt"), "new");
        writeFile(workstation.driveC("Out/old.txt"), "old");
        writeFile(workstation.driveC("Out/readonly.txt"), "kept");
        std::filesystem::permissions(workstation.driveC("Out/readonly.txt"), std::filesystem::perms::owner_read);
        std::filesystem::create_directories(workstation.driveC("Out/folder"));
        // Used only after a successful move, where the target lies in C:\Out.
        std::string to = std::string(c.to).substr(std::string("C:\\Out\\").size());

        BOOL moved = MoveFileExA(c.from, c.to, c.flags);

        EXPECT_EQ(moved != FALSE, c.error == ERROR_SUCCESS) << c.from << " -> " << c.to;
        if (moved) {
            EXPECT_EQ(readFile(workstation.driveC("Out/" + to)), "new") << c.to;
            // A rename must not leave a copy under the old name.
            EXPECT_FALSE(std::filesystem::exists(workstation.driveC("Out/new.txt")));
        } else {
            EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
            // A refused move must leave the target's contents as they were.
            EXPECT_EQ(readFile(workstation.driveC("Out/old.txt")), "old");
        }
    }
}

// A handle without FILE_SHARE_DELETE keeps its file from being renamed.
TEST(Win32Files, MoveFileExRespectsTheHandlesHeld) {
    FreshWorkstation workstation;
    writeFile(workstation.driveC("Out/held.txt"), "held");
    // Shares reading alone. Renaming needs the same consent from open handles as deleting, so the
    // move is refused until this handle is closed.
    HANDLE held = openFile("C:\\Out\\held.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileExA("C:\\Out\\held.txt", "C:\\Out\\moved.txt", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_TRUE(MoveFileExA("C:\\Out\\held.txt", "C:\\Out\\moved.txt", 0));
}

TEST(Win32LocalMemory, FixedBlocksZeroedOnRequestAndFreedOnce) {
    // LPTR combines LMEM_FIXED with LMEM_ZEROINIT. For a fixed block the handle is the address
    // itself, so it can be used without LocalLock.
    auto* block = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(block, nullptr);
    for (int index = 0; index < 64; ++index) EXPECT_EQ(block[index], 0) << index;
    // LocalFree returns null on success and the handle it was given on failure, the reverse of
    // what a nonzero result means in most Win32 calls.
    EXPECT_EQ(LocalFree(block), nullptr);
    EXPECT_EQ(LocalFree(block), block);  // not a live block any more
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Freeing null counts as success, not as an unknown block.
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    // A request for zero bytes still yields a block of its own, which has to be freed like others.
    HLOCAL empty = LocalAlloc(LMEM_FIXED, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(LocalFree(empty), nullptr);
    // Movable memory is refused outright instead of being replaced by a fixed block.
    EXPECT_EQ(LocalAlloc(0x0002 /* LMEM_MOVEABLE */, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace

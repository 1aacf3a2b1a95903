/*
 * Registers a copy of the default SQLite VFS whose Open puts a small header in front of each real
 * file and gives SQLite a table of forwarding methods. Those methods find the real file through
 * the header, and the write method also reads the owner's flag. The flag is read at each write, so
 * a test can open a store normally, fill the disk, and free it again on the same connection. Files
 * opened this way point into this object, so they must be closed before it goes.
 */
#pragma once
// While one lives, SQLite's default file system is the usual one except that, when `full` is
// set, every write fails the way it does on a full disk (SQLITE_FULL, from the OS's ENOSPC).
// Reads, locks and the rest go through untouched, so a store behaves as on a disk that fills.
#include <sqlite3.h>

#include <cstring>

#include "engine/Prefs.h"

namespace vorn::testing {

class FullDiskVfs {
public:
    FullDiskVfs() {
        base = sqlite3_vfs_find(nullptr);
        // Copying keeps the entries not replaced below, so calls such as deleting a file or
        // checking that it exists still run the default code.
        vfs = *base;
        vfs.zName = "vorn-full-disk";
        // SQLite allocates this many bytes per open file. The block has to hold the header and,
        // right behind it, whatever the real VFS needs for its own file.
        vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
        vfs.pAppData = this;
        vfs.xOpen = &FullDiskVfs::Open;
        // The 1 makes this the default, so code that opens a database without naming a VFS gets it
        // too.
        sqlite3_vfs_register(&vfs, 1);
    }
    ~FullDiskVfs() {
        Prefs::Close();  // its files use this object's methods
        sqlite3_vfs_unregister(&vfs);
        // Base was registered all along; registering it again with 1 makes it the default once
        // more.
        sqlite3_vfs_register(base, 1);
    }
    // SQLite keeps the address of vfs, and pAppData and the open files point back here, so a copy
    // would refer to the wrong object.
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    bool full = false;

private:
    struct File {
        // Must stay the first member: SQLite passes sqlite3_file pointers, and the casts to File
        // rely on both having the same address.
        sqlite3_file base;
        FullDiskVfs* owner;
        sqlite3_file* real;  // follows this struct in the same block
    };

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool Full(sqlite3_file* f) { return reinterpret_cast<File*>(f)->owner->full; }

    static int Open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags,
                    int* outFlags) {
        auto* self = static_cast<FullDiskVfs*>(v->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        std::memset(file, 0, sizeof(File));
        file->owner = self;
        // One past the header. With 8-byte pointers File takes 24 bytes, so the real file starts
        // at byte 24 of the block.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // Passes base rather than v, because the copy's pAppData now holds this object and not
        // what the real VFS put there.
        int rc = self->base->xOpen(self->base, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK || !file->real->pMethods) {
            file->base.pMethods = nullptr;
            return rc;
        }
        // Starting from the real table keeps its iVersion, by which SQLite decides whether the
        // shared-memory and fetch methods may be called.
        self->methods = *file->real->pMethods;
        self->methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        self->methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xRead(Real(f), b, n, o);
        };
        // When full, it returns before the real file is touched, so none of the n bytes is
        // written, not even in part.
        self->methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return Full(f) ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), b, n, o);
        };
        self->methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return Real(f)->pMethods->xTruncate(Real(f), n);
        };
        self->methods.xSync = [](sqlite3_file* f, int flags) {
            return Real(f)->pMethods->xSync(Real(f), flags);
        };
        self->methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return Real(f)->pMethods->xFileSize(Real(f), n);
        };
        self->methods.xLock = [](sqlite3_file* f, int l) {
            return Real(f)->pMethods->xLock(Real(f), l);
        };
        self->methods.xUnlock = [](sqlite3_file* f, int l) {
            return Real(f)->pMethods->xUnlock(Real(f), l);
        };
        self->methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
        };
        self->methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        self->methods.xSectorSize = [](sqlite3_file* f) {
            return Real(f)->pMethods->xSectorSize(Real(f));
        };
        self->methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        // Once mapped, this memory is written directly and not through xWrite, so the flag has no
        // effect on it.
        self->methods.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
            return Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, p);
        };
        self->methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        self->methods.xShmBarrier = [](sqlite3_file* f) {
            Real(f)->pMethods->xShmBarrier(Real(f));
        };
        self->methods.xShmUnmap = [](sqlite3_file* f, int del) {
            return Real(f)->pMethods->xShmUnmap(Real(f), del);
        };
        self->methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return Real(f)->pMethods->xFetch(Real(f), o, n, p);
        };
        self->methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), o, p);
        };
        file->base.pMethods = &self->methods;
        return SQLITE_OK;
    }

    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    // One table serves every file opened through this object; what differs per file is reached
    // through its header.
    sqlite3_io_methods methods{};
};

}  // namespace vorn::testing

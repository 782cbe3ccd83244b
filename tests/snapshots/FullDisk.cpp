/*
 * Makes SQLite writes fail as on a full disk by registering, as the default, a file layer that
 * wraps the real default one. Every file call is passed on to the real file, except writes, which
 * return SQLITE_FULL while the shared flag is set. The constructor copies the real layer, replaces
 * its name and open function, and enlarges its per-file size. wrappedOpen places the real file
 * right after the wrapper in the block SQLite allocates, and installs the shared table of
 * forwarding methods. setFull() sets the flag; the destructor clears it and makes the real layer
 * the default again.
 */
#include "tests/snapshots/FullDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// Set from the test's thread and read by fullWrite on whichever thread writes.
std::atomic<bool> s_full{false};
sqlite3_vfs *s_real = nullptr;
// There is one wrapper layer and one method table, shared by every file opened through it.
sqlite3_vfs s_vfs = {};
sqlite3_io_methods s_methods = {};

struct File
{
    // This must stay the first member, so the sqlite3_file pointer SQLite passes in can be cast to
    // File.
    sqlite3_file base;
    sqlite3_file *real; // follows this struct in the same block
};

sqlite3_file *real(sqlite3_file *file)
{
    // Valid only for files opened through wrappedOpen.
    return reinterpret_cast<File *>(file)->real;
}

int fullWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    if (s_full)
        return SQLITE_FULL;
    // When the flag is not set, the write reaches the real file unchanged.
    return real(file)->pMethods->xWrite(real(file), data, amount, offset);
}

int wrappedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapped = reinterpret_cast<File *>(file);
    // SQLite allocates szOsFile bytes per file, which the constructor set to sizeof(File) plus the
    // real layer's size. So the real file fits right after this struct, and wrapped + 1 points
    // there.
    wrapped->real = reinterpret_cast<sqlite3_file *>(wrapped + 1);
    // Left null until the real open gives the file methods; SQLite does not call xClose on a file
    // whose methods are null after opening.
    wrapped->base.pMethods = nullptr;
    const int rc = s_real->xOpen(s_real, name, wrapped->real, flags, outFlags);
    // The real open's result is passed back unchanged; only a file that got methods gets the
    // wrapper's table.
    if (wrapped->real->pMethods) {
        const sqlite3_io_methods &r = *wrapped->real->pMethods;
        // The table's version follows the real file's, so SQLite calls no entry the real file does
        // not have.
        s_methods.iVersion = r.iVersion;
        // Each entry calls the real file's own method with the same arguments.
        s_methods.xClose = [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); };
        s_methods.xRead = [](sqlite3_file *f, void *d, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), d, n, o);
        };
        s_methods.xWrite = fullWrite;
        s_methods.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        s_methods.xSync = [](sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        s_methods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        s_methods.xLock = [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
        s_methods.xUnlock = [](sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
        s_methods.xCheckReservedLock = [](sqlite3_file *f, int *out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        s_methods.xFileControl = [](sqlite3_file *f, int op, void *arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        s_methods.xSectorSize = [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); };
        s_methods.xDeviceCharacteristics = [](sqlite3_file *f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        s_methods.xShmMap = [](sqlite3_file *f, int region, int size, int extend, void volatile **out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        s_methods.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        // xShmBarrier returns nothing, so there is nothing to pass back.
        s_methods.xShmBarrier = [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); };
        s_methods.xShmUnmap = [](sqlite3_file *f, int deleteFlag) {
            return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
        };
        s_methods.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        s_methods.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        wrapped->base.pMethods = &s_methods;
    }
    return rc;
}

} // namespace

FullDisk::FullDisk()
{
    // A null name gives the current default layer.
    s_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the real layer's other functions, such as delete, access and time.
    s_vfs = *s_real;
    s_vfs.zName = "full-disk";
    // Example: a real per-file size of S bytes becomes sizeof(File) + S.
    s_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
    s_vfs.pNext = nullptr;
    s_vfs.xOpen = wrappedOpen;
    // The second argument 1 makes this layer the default, so connections opened after construction
    // go through it.
    sqlite3_vfs_register(&s_vfs, 1);
}

FullDisk::~FullDisk()
{
    // Cleared first, so that no later write fails.
    s_full = false;
    sqlite3_vfs_unregister(&s_vfs);
    // Registers the real layer again as the default.
    sqlite3_vfs_register(s_real, 1);
}

void FullDisk::setFull(bool full)
{
    s_full = full;
}

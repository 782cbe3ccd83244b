#pragma once

/// A disk that fills up under SQLite: while full, every write of a database or journal file fails as the system's
/// write fails on a full disk (SQLITE_FULL). Made the default file layer while it lives, so that connections opened
/// meanwhile go through it.
class FullDisk final
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    void setFull(bool full);
};

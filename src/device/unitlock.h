#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps two programs off one unit: a lock file in the user's runtime folder,
// named after the unit's MIDI port, held while a program talks to the unit.
// A lock left by a program that has ended is taken over.
class UnitLock {
public:
    UnitLock();
    ~UnitLock();

    // False when another program holds the port's lock; heldBy() then says which.
    bool acquire(const QString& portName);
    void release();
    bool isHeld() const { return static_cast<bool>(lock); }
    // "Another program (PID 1234, kestalctl) is using the Kestal", after a failed acquire.
    QString heldBy() const { return holder; }

    // The lock file's path for a port.
    static QString lockPath(const QString& portName);

private:
    std::unique_ptr<QLockFile> lock;
    QString holder;
};

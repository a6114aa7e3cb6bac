#pragma once

#include <QString>
#include <QWidget>

#include <memory>

struct ScreenState;

namespace Ui {
class ServicePage;
}

// The service page: the unit's serial number, its test mode, and the tools
// that pack a firmware and its manifest into one file and back.
class ServicePage : public QWidget {
    Q_OBJECT

public:
    explicit ServicePage(QWidget* parent = nullptr);
    ~ServicePage() override;

    void show(const ScreenState& screen);
    void showClock(quint32 epochSeconds);
    void showBinaryFile(const QString& path, quint32 crc);
    void showManifestFile(const QString& path);
    void showContainerFile(const QString& path);

signals:
    // "Set Serial + Code" with the box at its maximum: nothing was written.
    void serialNumberAtMaximum(int maximum);
    // The serial number shown is written; the box moves on to the next one.
    void identityClicked(quint32 serialNumber, quint32 dateCode);
    void testModeClicked();
    void mergeClicked(const QString& binaryPath, const QString& manifestPath);
    void unmergeClicked(const QString& containerPath);

private:
    void takeSerialNumber();

    std::unique_ptr<Ui::ServicePage> ui;
};

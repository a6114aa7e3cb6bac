#pragma once

#include <QObject>
#include <QString>

class Kestal;
class QTimer;

// How often the home page looks again for why no unit is found.
inline constexpr int UnitLookIntervalMs = 10000;

// The home page's line about the unit. A connected unit is named; while none
// is, the line gives the most likely cause and the details the whole account
// with the fixes. Another program holding the unit is said first. The facts
// take a moment to gather (a JACK probe), so they are gathered when the
// connection changes and at a modest period, never on each screen update.
class UnitLineWatch : public QObject {
    Q_OBJECT

public:
    explicit UnitLineWatch(Kestal* session, QObject* parent = nullptr);

    QString line() const { return m_line; }
    QString details() const { return m_details; }
    // For tests; the default is UnitLookIntervalMs.
    void setInterval(int milliseconds);
    // Looks again now.
    void refresh();

signals:
    void changed(QString line, QString details);

private:
    void show(const QString& line, const QString& details);

    Kestal* m_session = nullptr;
    QTimer* m_timer = nullptr;
    QString m_line;
    QString m_details;
};

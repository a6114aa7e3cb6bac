#pragma once

#include "configparams.h"

#include <QWidget>

#include <memory>

struct ScreenState;

namespace Ui {
class ConfigurationPage;
}

// The configuration page: the unit's settings and, with a unit, its identity.
class ConfigurationPage : public QWidget {
    Q_OBJECT

public:
    explicit ConfigurationPage(QWidget* parent = nullptr);
    ~ConfigurationPage() override;

    // Written with signals blocked: only a user's edit is reported.
    void show(const ScreenState& screen, const ConfigParams& config);
    // The settings as the editors hold them.
    ConfigParams config() const;

signals:
    void configEdited(const ConfigParams& config);

private:
    void showIdentity(const ScreenState& screen);

    std::unique_ptr<Ui::ConfigurationPage> ui;
};

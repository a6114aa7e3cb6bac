/*
 * Builds the window's top bar from its designer form and keeps it in step with the window state.
 * show() sets what is visible from the page and the read-only state, showTransfer() sets the
 * transfer button's caption, icons, enabled state and style class, and showStatus() sets the
 * status line's text and tone. Button clicks are re-emitted as the bar's own signals, the two
 * switch buttons as dataModeRequested with the copy each one stands for. Style changes go through
 * dynamic properties that the style sheet matches, so each change is followed by unpolish and
 * polish.
 */
#include "topbar.h"
#include "ui_topbar.h"

#include "imagehelpers.h"

#include <QStyle>

TopBar::TopBar(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TopBar>())
{
    ui->setupUi(this);
    // The style sheet paints the bar's background only on widgets that ask for it.
    setAttribute(Qt::WA_StyledBackground);
    QFont titleFont = ui->label_top->font();
    // Gives the title one pixel of absolute letter spacing, not a percentage.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    ui->label_top->setFont(titleFont);
    // The two switch buttons tell which copy is shown.
    ui->push_switchToComputer->setCheckable(true);
    ui->push_switchToKestal->setCheckable(true);
    loadSvg(QStringLiteral(":/icons/importExport.svg"), ui->label_importExport);
    loadIcon(ui->push_import, QStringLiteral(":/icons/import.svg"), 16);
    loadIcon(ui->push_undo, QStringLiteral(":/icons/undo.svg"), 16);
    loadIcon(ui->push_redo, QStringLiteral(":/icons/redo.svg"), 16);
    loadIcon(ui->push_export, QStringLiteral(":/icons/export.svg"), 16);
    loadIcon(ui->label_readOnly, QStringLiteral(":/icons/readOnly.png"), 0);
    // The read-only marker stays hidden until show() finds a read-only data page.
    ui->label_readOnly->hide();

    connect(ui->push_transfer, &QPushButton::clicked, this, &TopBar::transferClicked);
    connect(ui->push_switchToComputer, &QPushButton::clicked, this,
            [this] { emit dataModeRequested(DataMode::Computer); });
    connect(ui->push_switchToKestal, &QPushButton::clicked, this, [this] { emit dataModeRequested(DataMode::Device); });
    connect(ui->push_export, &QPushButton::clicked, this, &TopBar::exportClicked);
    connect(ui->push_import, &QPushButton::clicked, this, &TopBar::importClicked);
}

TopBar::~TopBar() = default;

QAbstractButton* TopBar::undoButton() const
{
    return ui->push_undo;
}

QAbstractButton* TopBar::redoButton() const
{
    return ui->push_redo;
}

void TopBar::show(const ScreenState& screen)
{
    const bool onUpdatePage = screen.page == WindowPage::Update;
    // The copy switch and the transfer controls are hidden on the update page and shown on every
    // other page.
    for (QWidget* widget :
         std::initializer_list<QWidget*> {ui->push_switchToComputer, ui->push_transfer, ui->label_transfer,
                                          ui->push_switchToKestal, ui->frame_switch})
        widget->setVisible(!onUpdatePage);
    ui->label_top->setText(pageTitle(screen.page));
    // The Library page keeps its own messages; the unit's and the copy's are not its own.
    ui->label_statusLine->setVisible(screen.page != WindowPage::Library);
    ui->label_readOnly->setVisible(screen.dataPage && screen.readOnly);
    // Import and export appear only on an editable data page; a read-only data page shows the
    // marker instead.
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->push_export, ui->push_import, ui->label_importExport})
        widget->setVisible(screen.dataPage && !screen.readOnly);
    // The compare page applies differences to the computer copy: they can be undone there too.
    m_undoShown = !screen.readOnly && (screen.dataPage || screen.page == WindowPage::Compare);
    ui->push_undo->setVisible(m_undoShown);
    ui->push_redo->setVisible(m_undoShown);
}

void TopBar::showTransfer(const TransferControls& transfer)
{
    // In Computer mode the transfer goes to the Kestal, so the caption and the icons point that
    // way; in Device mode they point back to the computer.
    const bool toKestal = transfer.mode == DataMode::Computer;
    const QString caption = toKestal ? QStringLiteral("Transfer to Kestal") : QStringLiteral("Transfer to Computer");
    // While a transfer runs, its caption tells how far it has got.
    ui->label_transfer->setText(transfer.running ? transfer.progress : caption);
    // Icons and the accessible name are reloaded only when the direction changes; m_shownDirection
    // holds the mode last drawn.
    if (int(transfer.mode) != m_shownDirection) {
        m_shownDirection = int(transfer.mode);
        loadIcon(ui->push_transfer,
                 toKestal ? QStringLiteral(":/icons/transferRight.png") : QStringLiteral(":/icons/transferLeft.png"),
                 8);
        loadIcon(ui->push_switchToComputer,
                 toKestal ? QStringLiteral(":/icons/laptopLogoGreen.png") : QStringLiteral(":/icons/laptopLogo.png"),
                 8);
        loadIcon(ui->push_switchToKestal,
                 toKestal ? QStringLiteral(":/icons/kestalLogo.png") : QStringLiteral(":/icons/kestalLogoGreen.png"),
                 8);
        ui->push_transfer->setAccessibleName(caption);
    }
    // A transfer needs a compatible unit, no transfer already running and no read still pending.
    ui->push_transfer->setEnabled(transfer.compatible && !transfer.running && !transfer.readPending);
    ui->push_transfer->setToolTip(transfer.readPending
                                      ? QStringLiteral("The Kestal is still being read: its copy can be "
                                                       "transferred once it is read completely.")
                                      : caption);
    // The checked switch button marks the copy on screen.
    ui->push_switchToComputer->setChecked(toKestal);
    ui->push_switchToKestal->setChecked(!toKestal);
    // While a transfer runs, busy takes the place of connected or disconnected.
    if (transfer.running)
        setTransferClass(QStringLiteral("busy"));
    else
        setTransferClass(transfer.compatible ? QStringLiteral("connected") : QStringLiteral("disconnected"));
}

void TopBar::setTransferClass(const QString& value)
{
    // An unchanged class returns early, which avoids repolishing the button for nothing.
    if (ui->push_transfer->property("class").toString() == value)
        return;
    ui->push_transfer->setProperty("class", value);
    // The style sheet re-reads a dynamic property only on polish, so unpolish and then polish
    // apply the new class.
    ui->push_transfer->style()->unpolish(ui->push_transfer);
    ui->push_transfer->style()->polish(ui->push_transfer);
    ui->push_transfer->update();
}

void TopBar::showStatus(const QString& text, const QString& tone, const QString& detail)
{
    QLabel* line = ui->label_statusLine;
    // A backup's name may not fit: its end (the occasion) stays readable.
    line->setText(line->fontMetrics().elidedText(text, Qt::ElideMiddle, line->width()));
    // The tooltip shows the detail when one is given, otherwise the full text, which the elided
    // label may not show.
    line->setToolTip(detail.isEmpty() ? text : detail);
    // As with the transfer class, the label is repolished only when its tone actually changes.
    if (line->property("tone").toString() != tone) {
        line->setProperty("tone", tone);
        line->style()->unpolish(line);
        line->style()->polish(line);
    }
}

QString TopBar::statusTone() const
{
    return ui->label_statusLine->property("tone").toString();
}

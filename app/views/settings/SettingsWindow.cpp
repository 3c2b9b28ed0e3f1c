// Building the settings page, top to bottom: Launch, Notch, the apps card, Music sources with the
// media-key note, the Spotify account card with its setup steps, the notes.
#include "views/settings/SettingsWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "base/Weak.h"
#include "core/DesktopEntryText.h"
#include "platform/DesktopEntry.h"
#include "platform/PlatformTexts.h"
#include "views/Style.h"
#include "views/settings/SettingsBlocks.h"

namespace velmora {

namespace {

// The dark look of the standard controls (push buttons, the pop-up, the text field, sliders).
const char *kStyle = R"(
QPushButton { color: white; background: rgba(255,255,255,0.14); border: none; border-radius: 6px;
              padding: 4px 12px; font-size: 13px; }
QPushButton:hover { background: rgba(255,255,255,0.2); }
QPushButton:pressed { background: rgba(255,255,255,0.1); }
QPushButton:disabled { color: rgba(255,255,255,0.35); }
QPushButton#inline { border-radius: 9px; padding: 1px 9px; font-size: 11px; }
QComboBox { color: white; background: rgba(255,255,255,0.14); border: none; border-radius: 6px;
            padding: 3px 10px; font-size: 13px; }
QComboBox QAbstractItemView { color: white; background: #2c2c30; selection-background-color: #0a84ff; }
QLineEdit { color: white; background: rgba(255,255,255,0.08); border: 1px solid rgba(255,255,255,0.18);
            border-radius: 6px; padding: 3px 6px; }
QLineEdit:focus { border: 1px solid #0a84ff; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(255,255,255,0.25); border-radius: 3px; min-height: 30px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";

// A card of fixed rows in a titled section.
SettingsCard *card(const QList<QWidget *> &rows)
{
    // The card starts without a parent. Ownership settles when the caller adds it to a layout
    // installed on a widget, as stack->addWidget does for the page.
    auto *c = new SettingsCard;
    for (QWidget *row : rows)
        c->addRow(row);
    return c;
}

// Paints the card background behind the apps card's own layout.
class AppsCardView : public QWidget {
protected:
    // The background is painted here and child widgets draw on top of it afterwards. The radius
    // and colour match those of SettingsCard, so a change to one look needs the same change in the
    // other.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the painter would also draw an outline around the card.
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsColors::card());
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The wording depends on the page: step 5 says "above", so this text must stay below the Client ID
// row, and step 6 quotes the label of connectButton.
QString stepsText()
{
    return QStringLiteral("One-time setup (free, about 3 minutes):\n"
                          "1. Open https://developer.spotify.com/dashboard and log in with your Spotify account.\n"
                          "2. Click Create app. Name: Velmora. Description: anything.\n"
                          "3. Redirect URI: paste exactly  http://127.0.0.1:8972/callback  and click Add.\n"
                          "4. Tick Web API, accept the terms, click Save.\n"
                          "5. Open the app's Settings page, copy the Client ID and paste it above.\n"
                          "6. Click Connect Spotify. Your browser opens; click Agree. Done.");
}

} // namespace

// Builds every control in one pass; the order of the stack calls is the order on screen. The
// public pointers have no initial values in the class, so each one must be assigned here, whether
// or not its row is shown. No control signal is connected here.
SettingsWindow::SettingsWindow(const QList<QAction *> &shortcuts, bool browserTabs)
{
    setWindowTitle(QStringLiteral("Velmora Settings"));
    resize(580, 860);
    setMinimumSize(520, 400);
    // Starting from the current palette keeps the roles that are not overridden below.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, SettingsColors::window());
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x1c, 0x1c, 0x1e));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    dark.setColor(QPalette::PlaceholderText, grey(1, 0.35));
    setPalette(dark);
    setAutoFillBackground(true);
    // A style sheet set on the window reaches all its descendants, including rows that setAppRows
    // adds later. fromLatin1 turns each byte into one character, so kStyle must stay plain ASCII.
    setStyleSheet(QString::fromLatin1(kStyle));
    // The window does not take ownership of the actions; whoever created them still has to delete
    // them.
    addActions(shortcuts);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true); // the page is as wide as the scroll view
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(10);
    // The page's layout must already be installed when setWidget is called, or the page would not
    // show. From here on the scroll area owns the page and, through it, everything added to the
    // stack.
    scroll_->setWidget(page);

    // Launch.
    loginSwitch = new SettingsSwitch;
    dockSwitch = new SettingsSwitch;
    menuBarSwitch = new SettingsSwitch;
    stack->addWidget(sectionHeader(QStringLiteral("Launch")));
    stack->addWidget(card({
        controlRow(QStringLiteral("Launch at Login"), QStringLiteral("Automatically launch app on login"), loginSwitch),
        controlRow(QStringLiteral("Show in Dock"), QStringLiteral("Displays your app's icon in Dock"), dockSwitch),
        controlRow(QStringLiteral("Show in the menu bar"), QStringLiteral("Displays your app's icon in the menu bar for quick access"),
                   menuBarSwitch),
    }));
    // This comes on top of the layout's own spacing of 10, so sections stand 32 apart while a
    // header stays 10 from its card.
    stack->addSpacing(22);

    // Notch.
    pillSwitch = new SettingsSwitch;
    glassSwitch = new SettingsSwitch;
    strictSwitch = new SettingsSwitch;
    rightSidePopup = new QComboBox;
    // Each entry carries a number as its item data, so code can look a choice up by that number
    // and does not depend on the visible wording.
    rightSidePopup->addItem(QStringLiteral("System: CPU · RAM · HD"), 0);
    rightSidePopup->addItem(QStringLiteral("Apps: icons you pick below"), 1);
    rightSidePopup->addItem(QStringLiteral("Nothing"), 2);
    fullScreenPopup = new QComboBox;
    fullScreenPopup->addItem(QStringLiteral("Hide"), 0);
    fullScreenPopup->addItem(QStringLiteral("Show"), 1);
    hoverSlider = new QSlider;
    hoverSlider->setRange(0, 20);
    closeSlider = new QSlider;
    // A slider holds whole numbers and clamps to its range: this call already lifts the initial
    // value from 0 to 2, and a later setValue(15) would give 12.
    closeSlider->setRange(2, 12);
    for (QSlider *s : {hoverSlider, closeSlider}) {
        s->setSingleStep(1);
        // The default page step is 10, which would cross the whole range of closeSlider, 2 to 12,
        // in one jump.
        s->setPageStep(1);
        s->setTickInterval(1);
    }
    hoverValue = new QLabel;
    closeValue = new QLabel;
    stack->addWidget(sectionHeader(QStringLiteral("Notch")));
    stack->addWidget(card({
        controlRow(QStringLiteral("Show song around the notch"),
                   QStringLiteral("Small artwork and sound bars beside the notch while music plays"), pillSwitch),
        controlRow(QStringLiteral("Liquid glass effect"), QStringLiteral("See-through, blurred panel instead of solid black"), glassSwitch),
        controlRow(QStringLiteral("Open only from behind the notch"),
                   QStringLiteral("Push the pointer up into the notch to open; brushing past it does nothing"), strictSwitch),
        controlRow(QStringLiteral("Right side of the panel"), QStringLiteral("Beside the open player."), rightSidePopup),
        controlRow(QStringLiteral("Over full-screen windows"),
                   QStringLiteral("Hide steps aside for a full-screen video or game on this screen"), fullScreenPopup),
        sliderRow(QStringLiteral("Minimum hover duration"), hoverSlider, hoverValue),
        sliderRow(QStringLiteral("Close animation duration"), closeSlider, closeValue),
    }));

    // The apps card.
    appsCard = new AppsCardView;
    // This card has its own layout instead of going through card(), because its list of rows is
    // rebuilt while the window lives.
    auto *appsLayout = new QVBoxLayout(appsCard);
    appsLayout->setContentsMargins(16, 14, 16, 14);
    appsLayout->setSpacing(10);
    auto *appsTitle = new QHBoxLayout;
    appsTitle->setSpacing(0);
    appsTitle->addWidget(settingsLabel(QStringLiteral("Apps on the right side (up to 6)"), 15, Qt::white));
    appsTitle->addStretch(1);
    sideToggle = linkButton(QString());
    appsTitle->addWidget(sideToggle, 0, Qt::AlignVCenter);
    appsTitle->addSpacing(14);
    addAppButton = new QPushButton(QStringLiteral("Add app…"));
    appsTitle->addWidget(addAppButton, 0, Qt::AlignVCenter);
    appsLayout->addLayout(appsTitle);
    // Only this inner layout is emptied and refilled by setAppRows; the title line above it stays.
    // Widgets added to it become children of appsCard.
    appsStack = new QVBoxLayout;
    appsStack->setSpacing(6);
    appsLayout->addLayout(appsStack);
    stack->addWidget(appsCard);
    stack->addSpacing(22);

    // Music sources.
    chromeSwitch = new SettingsSwitch;
    safariSwitch = new SettingsSwitch;
    systemSwitch = new SettingsSwitch;
    keysSwitch = new SettingsSwitch;
    chromeRow_ = controlRow(QStringLiteral("Media in Google Chrome tabs"),
                            QStringLiteral("Every tab with sound or video (YouTube, Ads Manager…), up to 10 items"), chromeSwitch);
    safariRow_ = controlRow(QStringLiteral("Media in Safari tabs"), QStringLiteral("Every tab with sound or video, up to 10 items"),
                            safariSwitch);
    // The Spotify row has no control: it only informs. The list is completed before card() is
    // called, so that the browser rows can be left out.
    QList<QWidget *> sourceRows{
        controlRow(QStringLiteral("Spotify"), QStringLiteral("The Spotify app and Spotify's web player in a browser tab are always read"),
                   nullptr),
        controlRow(PlatformTexts::otherPlayersTitle(), PlatformTexts::otherPlayersSubtitle(), systemSwitch),
        controlRow(QStringLiteral("Keyboard play keys follow the notch"),
                   QStringLiteral("Play/pause, next and previous go to the player shown in the notch"), keysSwitch),
    };
    if (browserTabs) {
        sourceRows << chromeRow_ << safariRow_;
    } else { // kept, hidden, for the controller's switches; owned by the window
        for (QWidget *row : {chromeRow_, safariRow_}) {
            // Without a parent the row would not be deleted with the window. As a child outside
            // any layout it would appear over the page's top-left corner when the window is shown,
            // so the explicit hide is needed too.
            row->setParent(this);
            row->hide();
        }
    }
    stack->addWidget(sectionHeader(QStringLiteral("Music sources")));
    stack->addWidget(card(sourceRows));
    keysNote = noteLabel(QString(), SettingsColors::hint());
    stack->addWidget(keysNote);
    keysAllow = linkButton(QStringLiteral("Try again →"));
    // The alignment keeps the link at its natural width; without it the button would stretch
    // across the column, and so would its clickable area.
    stack->addWidget(keysAllow, 0, Qt::AlignLeft);
    stack->addSpacing(22);

    // Spotify account.
    clientField = new QLineEdit;
    clientField->setPlaceholderText(QStringLiteral("paste the Client ID here"));
    // The field needs a name of its own because controlRow is given the wrapper clientControl, not
    // the field, as the row's control.
    clientField->setAccessibleName(QStringLiteral("Spotify Client ID"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    // The QLineEdit rules in kStyle set no font, so this one holds; a font size added there would
    // override it.
    clientField->setFont(mono);
    clientField->setFixedWidth(210);
    pasteButton = new QPushButton(QStringLiteral("Paste"));
    // controlRow takes a single control, so the field and its button share a wrapper. Its zero
    // margins keep the button flush with the controls of other rows.
    auto *clientControl = new QWidget;
    auto *clientLayout = new QHBoxLayout(clientControl);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(6);
    clientLayout->addWidget(clientField);
    clientLayout->addWidget(pasteButton);

    spotifyStatus = new TextLabel; // one line, cut at the end
    spotifyStatus->setFont(uiFont(12, QFont::Normal));
    spotifyStatus->setColor(SettingsColors::secondary());
    spotifyStatus->setFixedHeight(16);
    connectButton = new QPushButton(QStringLiteral("Connect Spotify"));
    // This uses the overload that takes a subtitle widget, so the status can be changed directly
    // through spotifyStatus.
    QWidget *likedRow = controlRow(QStringLiteral("Liked Songs"), spotifyStatus, connectButton);

    stack->addWidget(sectionHeader(QStringLiteral("Spotify account (for Liked Songs)")));
    // clientSubtitle is filled in by this call through the out parameter and must not be read
    // before it. The subtitle starts out empty.
    spotifyCard = card({controlRow(QStringLiteral("Client ID"), QString(), clientControl, &clientSubtitle), likedRow});
    stack->addWidget(spotifyCard);
    spotifySteps = noteLabel(stepsText(), SettingsColors::secondary());
    // Label text cannot be selected by default, and step 3 asks for an address to be pasted
    // exactly.
    spotifySteps->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(spotifySteps);
    stack->addSpacing(22);

    browserNote = noteLabel(QStringLiteral("To read browser tabs, the browser must allow scripts from apps, once (in each Chrome "
                                           "profile you use):\n• Chrome: in the menu bar at the very top of the screen, View → "
                                           "Developer → Allow JavaScript from Apple Events.\n• Safari: Settings → Advanced → Show "
                                           "features for web developers, then menu Develop → Allow JavaScript from Apple Events.\n"
                                           "macOS will also ask you to let Velmora control the browser the first time."),
                            SettingsColors::secondary());
    if (browserTabs) {
        stack->addWidget(browserNote);
    } else {
        // As with the browser rows above, the parent gives the note an owner and the hide keeps it
        // off the page.
        browserNote->setParent(this);
        browserNote->hide();
    }
    note = noteLabel(QString(), SettingsColors::secondary());
    stack->addWidget(note);
    // The page grows to fill a taller window; the stretch takes up the spare height so that the
    // cards are not pulled apart.
    stack->addStretch(1);
}

// Throws away all rows and builds them anew, since each row remembers its position in `paths`.
// After the list changes it must be called again, or the remaining buttons report old positions.
void SettingsWindow::setAppRows(const QStringList &paths)
{
    // takeAt hands over the layout item but leaves its widget alive, so both are disposed of here.
    // The widget goes through deleteLater because this may run inside the click of a Remove button
    // in that very row, which must survive until its signal has been delivered.
    while (QLayoutItem *item = appsStack->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The hint has no button, so removeButtons returns an empty list in this state.
    if (paths.isEmpty()) {
        appsStack->addWidget(noteLabel(PlatformTexts::addAppHint(), SettingsColors::secondary()));
        return;
    }
    for (int i = 0; i < paths.size(); ++i) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto *icon = new QLabel;
        icon->setFixedSize(22, 22);
        // The name derived from the path is shown until the entry's own name arrives from the load
        // below.
        QLabel *name = settingsLabel(desktopEntryFallbackName(paths[i]), 13, Qt::white);
        auto *remove = new QPushButton(QStringLiteral("Remove"));
        // Selects the smaller QPushButton#inline rule in kStyle.
        remove->setObjectName(QStringLiteral("inline"));
        remove->setProperty("index", i);
        // Every button reads just "Remove", so the app's name is added for screen readers.
        remove->setAccessibleName(QStringLiteral("Remove ") + name->text());
        // `i` is the position at build time: with four rows, the third reports 2 even after the
        // second is removed, until the list is rebuilt. onRemoveApp is checked at the click, so it
        // may be set after the rows exist; calling an empty std::function would throw.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            if (onRemoveApp)
                onRemoveApp(i);
        });
        h->addWidget(icon);
        h->addWidget(name);
        h->addStretch(1);
        h->addWidget(remove);
        appsStack->addWidget(row);
        // The callback holds plain pointers to children of `row`, valid only as long as the row
        // is. Another setAppRows may delete it before the entry is loaded, so the callback is tied
        // to `row` through weakly.
        DesktopEntry::load(paths[i], weakly(row, [icon, name, remove](const DesktopEntry::Info &info) {
            name->setText(info.name);
            remove->setAccessibleName(QStringLiteral("Remove ") + info.name);
            // With no icon the label stays blank, but its fixed size keeps the names aligned.
            // Scaling keeps proportions: a 44 by 22 image becomes 22 by 11.
            if (!info.icon.isNull())
                icon->setPixmap(QPixmap::fromImage(info.icon.scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }));
    }
}

// Walks the layout rather than the children of appsCard, because rows already replaced remain
// children until their deferred deletion and would otherwise be counted.
QList<QPushButton *> SettingsWindow::removeButtons() const
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < appsStack->count(); ++i)
        if (QWidget *row = appsStack->itemAt(i)->widget())
            if (auto *b = row->findChild<QPushButton *>())
                buttons << b;
    return buttons;
}

void SettingsWindow::scrollToTop() { scroll_->verticalScrollBar()->setValue(0); }

// Scrolls down only, and only as far as needed. `widget` must be inside the scrolled page, which
// rules out the browser rows and note when they are parented to the window instead.
void SettingsWindow::scrollToShowBottom(QWidget *widget, int margin)
{
    // Page coordinates do not change with the scroll position, so the result can be compared with
    // the bar's value directly.
    const QPoint bottom = widget->mapTo(scroll_->widget(), QPoint(0, widget->height()));
    QScrollBar *bar = scroll_->verticalScrollBar();
    // With the bottom at 1200, a margin of 20 and a viewport 860 high, this gives 360: a bar at
    // 100 moves to 360, one at 500 stays. A widget that fits without scrolling gives zero or less,
    // which never exceeds the bar's value.
    const int needed = bottom.y() + margin - scroll_->viewport()->height();
    if (needed > bar->value())
        bar->setValue(needed);
}

} // namespace velmora

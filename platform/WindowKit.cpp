/*
 * Builds the pieces the windows share (named buttons, captioned fields, the search bar, the
 * shading legend) and places windows on screen. `placeInScreen` sets a window's geometry to its
 * screen's available area minus its frame margins. Until the window manager has framed the window
 * those margins are zero, so `fitFrameToScreen` attaches one `TFrameWatch` child. That child waits
 * for the native window's first expose with known margins, places the window again and then
 * deletes itself. `centreOver` works on the frame rectangle as well, borrowing the owner's margins
 * when the dialog has none yet.
 */
#include "platform/WindowKit.h"

#include <QBoxLayout>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace tms::ui {

namespace {

// Bold 15-pixel text whose colour is set through the label's own palette (WindowText role).
QLabel* legendLabel(QWidget* parent, const QString& text, const QColor& colour) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(15);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// Zero margins when no native window exists yet; callers read null margins as a frame not yet
// known.
QMargins frameMargins(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Widget geometry excludes the frame, so removing the margins keeps the whole frame on screen:
// area 0,0 1920×1040 with margins 8,31,8,8 gives 8,31 1904×1001.
void placeInScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    window->setGeometry(screen->availableGeometry().marginsRemoved(frameMargins(window)));
}

// Watches a window placed before its frame was known, and places it again
// when the window manager has framed it: the frame's size is known when the
// framed window is first exposed.
class TFrameWatch : public QObject {
public:
    // Parented to the window, so it dies with it; the object name is how `fitFrameToScreen` finds
    // an existing watch.
    explicit TFrameWatch(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("TFrameWatch"));
        window->installEventFilter(this);
        watchHandle();
    }

protected:
    // Never consumes an event. Removing both filters and using `deleteLater` keeps the object
    // alive until this filter call has returned.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) watchHandle();
        if (watched == handle_ && event->type() == QEvent::Expose && !frameMargins(window_).isNull()) {
            window_->removeEventFilter(this);
            handle_->removeEventFilter(this);
            deleteLater();
            placeInScreen(window_);
        }
        return false;
    }

private:
    // The native window exists once the window is shown (or asked for its
    // id); it may be made anew later.
    void watchHandle() {
        // `handle_` is a QPointer, so a destroyed native window leaves it null and the next Show
        // hooks the new one.
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == handle_) return;
        if (handle_) handle_->removeEventFilter(this);
        handle_ = handle;
        handle_->installEventFilter(this);
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
};

}  // namespace

// Repeated calls while still unframed add no second watch, because an existing direct child of
// that name is found first.
void fitFrameToScreen(QWidget* window) {
    placeInScreen(window);
    if (frameMargins(window).isNull() &&
        !window->findChild<QObject*>(QStringLiteral("TFrameWatch"), Qt::FindDirectChildrenOnly))
        new TFrameWatch(window);
}

void centreOver(QWidget* window, const QWidget* owner) {
    // Nothing is moved for a missing or hidden owner.
    if (!owner || !owner->isVisible()) return;
    QMargins margins = frameMargins(window);
    if (margins.isNull()) margins = frameMargins(owner);
    QRect frame(QPoint(0, 0), window->size().grownBy(margins));
    frame.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // Clamps into the area: with area width 1920 and frame width 600, a centred left of 1500
        // becomes min(1500, 1320) = 1320. A frame wider than the area sticks to the area's left
        // edge.
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    }
    // A window's position is that of its frame.
    window->move(frame.topLeft());
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    return named(new QPushButton(text, parent), name);
}

QLabel* captionedField(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, grid->parentWidget());
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(control, row, column + 1);
    return label;
}

QLabel* captionedField(QBoxLayout* row, const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, control->parentWidget());
    row->addWidget(label);
    row->addWidget(control);
    return label;
}

QString requiredCaption(const QString& caption) { return caption + QStringLiteral("<font color=red>*</font>"); }

QLineEdit* searchEdit(QWidget* form, const char* name) {
    auto* e = named(new QLineEdit(form), name);
    e->setMaximumWidth(180);
    // The form becomes the edit's event filter, so the form's `eventFilter` sees the edit's keys
    // first.
    e->installEventFilter(form);
    return e;
}

QHBoxLayout* searchBar(QWidget* form, std::initializer_list<TSearchField> fields, QPushButton* all, TBarFill fill) {
    const int editStretch = fill == TBarFill::spread ? 1 : 0;
    auto* bar = new QHBoxLayout;
    bool afterButton = false;
    for (const TSearchField& f : fields) {
        // Spacing goes only between fields, never before the first one.
        if (bar->count() > 0) bar->addSpacing(12);
        bar->addWidget(new QLabel(f.caption, form));
        bar->addWidget(f.edit, editStretch);
        if (f.find) bar->addWidget(f.find);
        // Only the last field decides whether the extra spacing comes before `all`.
        afterButton = f.find != nullptr;
    }
    if (afterButton) bar->addSpacing(12);
    bar->addWidget(all);
    // Packed: a trailing stretch takes the free width. Spread: the edits share it through stretch
    // 1.
    if (fill == TBarFill::packed) bar->addStretch(1);
    return bar;
}

QFrame* shadingLegend(QWidget* parent, const char* name) {
    auto* legend = named(new QFrame(parent), name);
    legend->setAutoFillBackground(true);
    QPalette p = legend->palette();
    p.setColor(QPalette::Window, QColor(0, 128, 128));  // the drawing's background
    legend->setPalette(p);
    auto* lg = new QGridLayout(legend);
    lg->setContentsMargins(12, 8, 12, 8);
    lg->setHorizontalSpacing(24);
    // Edge colours fill column 0 and face shades fill column 1, row for row.
    lg->addWidget(legendLabel(legend, QStringLiteral("----------     长"), Qt::white), 0, 0);
    lg->addWidget(legendLabel(legend, QStringLiteral("----------     宽"), Qt::black), 1, 0);
    lg->addWidget(legendLabel(legend, QStringLiteral("----------     高"), QColor(255, 0, 0)), 2, 0);
    lg->addWidget(legendLabel(legend, QStringLiteral("宽 * 高 亮面"), Qt::white), 0, 1);
    lg->addWidget(legendLabel(legend, QStringLiteral("长 * 高 灰面"), Qt::white), 1, 1);
    lg->addWidget(legendLabel(legend, QStringLiteral("长 * 宽 黑面"), Qt::white), 2, 1);
    return legend;
}

}  // namespace tms::ui

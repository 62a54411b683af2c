#pragma once
// The progress bar of a calculation or a plan load. These run synchronously
// on the window's thread, so every move of the bar is a repaint made on the
// spot; the engine reports a step per trial and per row, hundreds a second.
// The feed passes a step on only when the bar starts, ends, changes its
// maximum, or the last repaint is at least `interval` old, so the bar keeps
// moving smoothly while a large run no longer spends its time redrawing it.
//
// A calculation (`paintAll`) also lets the pending paint events of every
// window through at each step it passes on, and nothing else of the user:
// no key, mouse or close reaches a window before the run ends, while a
// window moved over the others or uncovered is drawn again at once. Under a
// TRunHold the window system's close requests are taken at each step too
// (below).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tms::ui {

// What the window that started a calculation says when one of its windows
// is asked to close while the run holds the program.
inline const QString kClosingAfterRun = QStringLiteral("计算结束后关闭窗口……");

// Holds the program for a calculation that runs on the window's thread.
// While it is on, a window's close asked through the window system (its
// close box, the desktop) is taken at once instead of after the run: the
// window stays open and is closed when the hold goes, after the handler's
// own work. When the window asked is one of `watched` (the starting window,
// the main window), `onClose` is told at once, the first time, so that the
// starting window can say so, and `closing()` is true from then on. Keys,
// mouse and wheel reach no window meanwhile; they are dropped. `release`
// ends the hold before the handler's messages, whose boxes need the user's
// input.
class TRunHold : public QObject {
public:
    TRunHold(std::initializer_list<const QWidget*> watched, std::function<void()> onClose)
        : watched_(watched), onClose_(std::move(onClose)) {
        QCoreApplication::instance()->installEventFilter(this);
        ++holds();
    }
    ~TRunHold() override {
        release();
        for (const QPointer<QWidget>& w : asked_)
            if (w) w->close();
    }
    TRunHold(const TRunHold&) = delete;
    TRunHold& operator=(const TRunHold&) = delete;

    void release() {
        if (!on_) return;
        on_ = false;
        --holds();
        QCoreApplication::instance()->removeEventFilter(this);
    }
    // Whether one of the watched windows was asked to close during the hold.
    bool closing() const { return closing_; }
    // Whether a hold is on: the run's steps then take the window system's
    // requests, input among them, for the hold to sort.
    static bool active() { return holds() > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Shortcuts come from keys of the window system, though Qt sends
        // them itself.
        if (event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride) return true;
        if (!event->spontaneous()) return false;
        if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            take(static_cast<QWidget*>(watched));
            event->ignore();
            return true;
        }
        switch (event->type()) {
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        // The pointer coming over a window is no input: it keeps the hover
        // marks right after the run.
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave: return false;
        default: return event->isInputEvent();
        }
    }

private:
    void take(QWidget* window) {
        if (std::any_of(asked_.begin(), asked_.end(), [window](const auto& w) { return w == window; })) return;
        asked_.append(window);
        if (closing_ || std::find(watched_.begin(), watched_.end(), window) == watched_.end()) return;
        closing_ = true;
        if (onClose_) onClose_();
    }
    static int& holds() {
        static int n = 0;
        return n;
    }
    std::vector<const QWidget*> watched_;
    std::function<void()> onClose_;
    QList<QPointer<QWidget>> asked_;
    bool on_ = true;
    bool closing_ = false;
};

inline std::function<void(int maximum, int position)> progressFeed(QProgressBar* bar, int intervalMs = 40,
                                                                   bool paintAll = false) {
    struct State {
        QPointer<QProgressBar> bar;
        QElapsedTimer sinceShown;
        int maximum = -1;
    };
    auto st = std::make_shared<State>();
    st->bar = bar;
    return [st, intervalMs, paintAll](int maximum, int position) {
        if (!st->bar) return;
        maximum = std::max(maximum, 1);
        const bool edge = position <= 0 || position >= maximum || maximum != st->maximum;
        if (!edge && st->sinceShown.isValid() && st->sinceShown.elapsed() < intervalMs) return;
        st->maximum = maximum;
        st->bar->setMaximum(maximum);
        st->bar->setValue(position);
        st->sinceShown.start();
        if (paintAll)
            QCoreApplication::processEvents(TRunHold::active() ? QEventLoop::AllEvents
                                                               : QEventLoop::ExcludeUserInputEvents);
    };
}

}  // namespace tms::ui

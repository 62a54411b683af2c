// The windows under a window manager, which adds a title bar and borders
// around each: the windows that take the screen keep their whole frame and
// every control on the part of the screen a taskbar leaves, the dialogs open
// over the window they belong to, and the message boxes are wide enough for
// their title. Runs on a display of its own with openbox
// (tests/support/with-window-manager.sh), at 1600x1000 and at 1024x768 with
// a taskbar panel of 30 pixels along the bottom edge.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

#include "data/Unit10.h"
#include "data/Unit5.h"
#include "data/Unit6.h"
#include "data/Unit7.h"
#include "engine/Holdwisep.h"
#include "platform/DbSchema.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "selfhelp/SelpHelpOrderForm9.h"
#include "selfhelp/Unit11.h"
#include "shell/Startup.h"
#include "shell/Unit4.h"
#include "tests/support/WindowTestMain.h"
#include "tests/support/XAtom.h"
#include "view/Unit3.h"
#include "view/Unit8.h"

namespace {

std::string describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The screen, or the part `area` of it, as the user sees it, frames included.
void shot(const QString& name, const QRect& area = QRect(0, 0, -1, -1)) {
    const QString dir = qEnvironmentVariable("TMS_SHOT_DIR");
    if (!dir.isEmpty())
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(dir + "/" + name + ".png");
}

// Waits until the window manager has framed the window and the frame has
// stopped moving; false when no frame came.
bool framed(QWindow* w) {
    QElapsedTimer t;
    t.start();
    QRect last;
    qint64 still = 0;
    while (t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QRect now = w->frameGeometry();
        if (w->isExposed() && !w->frameMargins().isNull() && now == last) {
            if (t.elapsed() - still >= 300) return true;
        } else {
            last = now;
            still = t.elapsed();
        }
    }
    return false;
}

// A taskbar panel as a desktop has one: a dock window of another program
// along the bottom edge that reserves its strip of the screen, so that the
// window manager keeps the other windows off it.
class TPanel {
public:
    TPanel(const QRect& screen, int height) : conn_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(conn_)) return;
        xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        const xcb_window_t w = xcb_generate_id(conn_);
        const uint32_t background = root->black_pixel;
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, w, root->root, 0, screen.height() - height, screen.width(),
                          height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual, XCB_CW_BACK_PIXEL, &background);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        // left, right, top, bottom, then the start and end of each strip.
        const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0, uint32_t(screen.width() - 1)};
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                            strut);
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
        // Where it asked to be, as a panel does: user-given position and size.
        const uint32_t hints[18] = {1 | 2, 0, uint32_t(screen.height() - height), uint32_t(screen.width()),
                                    uint32_t(height)};
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                            hints);
        xcb_map_window(conn_, w);
        xcb_flush(conn_);
    }
    ~TPanel() { xcb_disconnect(conn_); }
    TPanel(const TPanel&) = delete;
    TPanel& operator=(const TPanel&) = delete;

private:
    xcb_atom_t atom(const char* name) { return tms::test::internAtom(conn_, name); }
    xcb_connection_t* conn_;
};

// The part of the screen the windows may take: on the small screen the
// panel's strip is not theirs.
QRect workArea() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.size() == QSize(1024, 768)) return QRect(0, 0, 1024, 738);
    return screen;
}

// A control the user must be able to reach on the screen (not the edit
// inside a spin box); the cells of a grid may scroll, its scroll bars may
// not.
bool isControl(const QWidget* c) {
    if (qobject_cast<const QAbstractSpinBox*>(c->parentWidget())) return false;
    return qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QProgressBar*>(c) ||
           qobject_cast<const QComboBox*>(c) || qobject_cast<const QLineEdit*>(c) ||
           qobject_cast<const QAbstractSlider*>(c) || qobject_cast<const QAbstractSpinBox*>(c);
}

// Every visible control of the window lies on `area` at no less than its
// least height.
void expectControlsOn(QWidget* w, const QRect& area) {
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisible() || !isControl(c) || c->window() != w) continue;
        const QRect on(c->mapToGlobal(QPoint(0, 0)), c->size());
        EXPECT_TRUE(area.contains(on)) << c->objectName().toStdString() << " " << describe(on);
        EXPECT_GE(c->height(), c->minimumSizeHint().height()) << c->objectName().toStdString();
    }
}

class Frames : public ::testing::Test {
protected:
    QTemporaryDir dir;
    tms::ui::BoxRecorder boxes;

    void SetUp() override {
        tms::desktop::setProgramDir(dir.path());
        QString err;
        ASSERT_TRUE(
            tms::createDatabase(dir.path() + "/db/tmsdb.mdb", QString::fromLatin1(tms::kDatabasePassword), true, &err))
            << err.toStdString();
        ASSERT_TRUE(createForms());
    }
    void TearDown() override {
        destroyForms();
        tms::desktop::setProgramDir(QString());
    }
};

TEST_F(Frames, WindowsThatTakeTheScreenKeepTheirFrameAndControlsOnIt) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect work = workArea();
    ASSERT_TRUE(screen.size() == QSize(1600, 1000) || screen.size() == QSize(1024, 768)) << describe(screen);
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), work);
    const QList<QPair<QWidget*, QString>> windows = {{Form4, "main"},     {Form5, "goods"},      {Form6, "containers"},
                                                     {Form7, "orders"},   {Form10, "new_order"}, {Form8, "drawing"},
                                                     {Form9, "selfhelp"}, {Form3, "details"}};
    const QString size = QStringLiteral("%1x%2_").arg(screen.width()).arg(screen.height());
    for (const auto& [w, name] : windows) {
        SCOPED_TRACE(name.toStdString());
        w->show();
        ASSERT_TRUE(framed(w->windowHandle())) << "no window manager framed the window";
        const QRect frame = w->windowHandle()->frameGeometry();
        EXPECT_TRUE(work.contains(frame)) << describe(frame);
        // The frame fills the work area, its title bar at the top.
        EXPECT_EQ(frame.top(), work.top()) << describe(frame);
        EXPECT_GE(frame.width(), work.width() - 2) << describe(frame);
        EXPECT_GE(frame.height(), work.height() - 2) << describe(frame);
        expectControlsOn(w, work);
        shot("frame_" + size + name);
        if (w == Form4)
            w->hide();  // closing it would compact the database
        else
            w->close();
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join('|').toStdString();
}

// "设置" opens over the main window, "添加货物" over the self-service window,
// each whole on the work area.
TEST_F(Frames, DialogsOpenOverTheirWindow) {
    const QRect work = workArea();
    const auto expectOver = [&](QWidget* dialog, QWidget* owner) {
        ASSERT_TRUE(framed(dialog->windowHandle())) << "no window manager framed the dialog";
        const QRect frame = dialog->windowHandle()->frameGeometry();
        const QRect under = owner->windowHandle()->frameGeometry();
        EXPECT_TRUE(work.contains(frame)) << describe(frame);
        EXPECT_LE((frame.center() - under.center()).manhattanLength(), 4)
            << describe(frame) << " over " << describe(under);
        expectControlsOn(dialog, work);
    };

    Form4->show();
    ASSERT_TRUE(framed(Form4->windowHandle()));
    Form4->SpeedButton9->click();
    {
        SCOPED_TRACE("settings");
        expectOver(Form1, Form4);
    }
    Form1->BitBtn2->click();

    Form9->show();
    ASSERT_TRUE(framed(Form9->windowHandle()));
    Form9->BBNewSelfHelp->click();
    // One of the containers the new database is seeded with.
    Form9->CBBVehicles->setCurrentIndex(1);
    emit Form9->CBBVehicles->activated(1);
    Form9->BBAddGoods->click();
    {
        SCOPED_TRACE("add goods");
        expectOver(Form11, Form9);
    }
    shot("add_goods_over_selfhelp");
    Form11->close();
    Form9->close();
    Form4->hide();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join('|').toStdString();
}

// Runs `look` on the modal box once the window manager has framed it, then
// closes the box.
void whenFramed(const std::function<void(QWidget*)>& look) {
    tms::test::whenModal([look](QWidget* w) {
        if (framed(w->windowHandle()))
            look(w);
        else
            ADD_FAILURE() << "no window manager framed the box";
    });
}

TEST(Boxes, NarrowBoxesLeaveRoomForTheirTitle) {
    const tms::ui::BoxHandler none = tms::ui::setBoxHandler({});
    for (const QString& text :
         {QStringLiteral("请输入货物"), QStringLiteral("请录入完整信息"), QStringLiteral("请先选择一个箱柜")}) {
        SCOPED_TRACE(text.toStdString());
        int width = 0;
        whenFramed([&](QWidget* box) {
            width = box->width();
            shot("box_" + text, box->windowHandle()->frameGeometry());
        });
        tms::ui::showMessage(text);
        QFont title = QApplication::font();
        title.setBold(true);
        EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(QStringLiteral("舱易通")) + 120);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<TPanel> panel;
    return tms::test::runWindowTests(argc, argv, [&panel] {
        QCoreApplication::setApplicationName(QStringLiteral("舱易通"));
        loadQtTranslation();
        // The panel is up before any window is made, as on a desktop.
        QScreen* screen = QGuiApplication::primaryScreen();
        if (workArea() == screen->geometry()) return;
        panel = std::make_unique<TPanel>(screen->geometry(), screen->geometry().height() - workArea().height());
        QElapsedTimer t;
        t.start();
        while (screen->availableGeometry() != workArea() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    });
}

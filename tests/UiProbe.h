#pragma once
// Small probes the window tests share: pixels of a grab, screenshots, the login pages, the device tree's
// rows.
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"
#include "Common/IotModel.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"
#include "UI/MainWindow/UI_MainDlg.h"

#ifndef KVS_BINARY_DIR
#error "KVS_BINARY_DIR must name the build folder"
#endif

namespace UiProbe {

// Makes the window the active one. The display is shared with the other test programs, whose windows can
// take the activation at any time, so the window asks for it again until it has it (a few tries).
inline bool Activate(QWidget* window) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (window->isActiveWindow()) return true;
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window, 2500)) return true;
    }
    return window->isActiveWindow();
}

// Gives a field the keyboard focus with a click, its window taking back the activation that focus needs
// when another test program's window holds it.
inline bool FocusByClick(QWidget* field) {
    if (!Activate(field->window())) return false;
    QTest::mouseClick(field, Qt::LeftButton);
    return QTest::qWaitFor([field] { return field->hasFocus(); });
}

// Some pixel is not fully transparent.
inline bool HasInk(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) return true;
    return false;
}

// Some pixel differs from the top-left one (sampled every third pixel).
inline bool NotUniform(const QImage& img) {
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (img.pixel(x, y) != first) return true;
    return false;
}

// Saves the image as screenshots/<name>.png in the build folder. The file's path, or empty if it could
// not be written.
inline QString SaveScreenshot(const QImage& image, const QString& name) {
    const QString dir = QStringLiteral(KVS_BINARY_DIR "/screenshots");
    if (!QDir().mkpath(dir)) return QString();
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path) ? path : QString();
}

inline int LoginPage(UI_MainLogin* w) {
    return w->findChild<QStackedWidget*>("stackedWidget")->currentIndex();
}

// Types the account and password into the account page and presses the sign-in button.
inline void SignIn(UI_MainLogin* w, const QString& account, const QString& password) {
    QWidget* next = w->findChild<QWidget*>("page_Next");
    auto* user = next->findChild<QLineEdit*>("lineEdit_User");
    auto* pwd = next->findChild<QLineEdit*>("lineEdit_Pwd");
    user->clear();
    pwd->clear();
    QTest::keyClicks(user, account);
    QTest::keyClicks(pwd, password);
    QTest::mouseClick(next->findChild<QPushButton*>("pushButton_Login"), Qt::LeftButton);
}

// Presses the PTZ panel's up arrow for a device that can pan and tilt, as a user starts a move.
inline void HoldPtzMove(UI_PTZ* panel, const QString& iotId) {
    Iot_Properties props = IotModel::instance().GetIotProperties(iotId);
    props.SupportPTZ = 1;
    props.ptzSupported = 1;
    IotModel::instance().SetIotProperties(iotId, props);
    panel->SetIot(iotId);
    QTest::mousePress(panel->findChild<QPushButton*>("pushBtn_Up"), Qt::LeftButton);
}

// The device tree's row for a device or channel, or null.
inline UI_DeviceTreeLabel* TreeRow(UI_MainDlg* w, const QString& id) {
    auto* tree = w->equipment()->findChild<QTreeWidget*>("treeWidget");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto* label = qobject_cast<UI_DeviceTreeLabel*>(tree->itemWidget(*it, 0));
        if (label && label->GetsIotId() == id) return label;
    }
    return nullptr;
}

// Every id has a row in the device tree.
inline bool AllTreeRows(UI_MainDlg* w, const QStringList& ids) {
    for (const QString& id : ids)
        if (!TreeRow(w, id)) return false;
    return true;
}

// The ids of the device tree's rows that are not hidden, in tree order.
inline QStringList VisibleTreeIds(UI_MainDlg* w) {
    QStringList ids;
    auto* tree = w->equipment()->findChild<QTreeWidget*>("treeWidget");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto* label = qobject_cast<UI_DeviceTreeLabel*>(tree->itemWidget(*it, 0));
        if (label && !(*it)->isHidden()) ids << label->GetsIotId();
    }
    return ids;
}

}  // namespace UiProbe

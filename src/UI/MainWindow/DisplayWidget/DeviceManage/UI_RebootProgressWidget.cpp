/*
 * Runs a reboot as a count of one-second ticks and shows half the count as the percentage.
 * StartReboot resets the count and starts m_timer, whose timeouts drive UpdateProgress; an active
 * m_timer is what marks a run as going on. A run ends through Finish on success, refusal or
 * time-out, and m_hideTimer then hides the dialog after a delay, leaving the final text readable.
 */
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootProgressWidget.h"

#include <QCloseEvent>
#include <QLabel>

#include "Common/IotModel.h"
#include "Common/Log.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_ProgressCircle.h"
#include "Common/Translate.h"

namespace {
// Combined with the multiple-of-5 test in UpdateProgress, the first poll falls on count 45 and the
// last on 115.
constexpr int kFirstPollTick = 41;
constexpr int kPollEvery = 5;
// Not a duration that is waited for: the count jumps here on success so that half of it gives 100
// percent.
constexpr int kDoneTicks = 200;
constexpr int kHideAfterDoneMs = 2000;
constexpr int kHideAfterFailMs = 3000;
}  // namespace

UI_RebootProgressWidget::UI_RebootProgressWidget(QWidget* parent) : QWidget(parent), m_timer(this), m_hideTimer(this) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_RebootProgressWidget"));
    resize(320, 240);
    TipLabel = new QLabel(this);
    TipLabel->setObjectName(QStringLiteral("TipLabel"));
    TipLabel->setGeometry(10, 190, 301, 41);
    TipLabel->setAlignment(Qt::AlignCenter);
    TipLabel->setWordWrap(true);
    ProgressCircleWidget = new UI_ProgressCircle(this);
    ProgressCircleWidget->setObjectName(QStringLiteral("ProgressCircleWidget"));
    ProgressCircleWidget->setGeometry(90, 20, 140, 140);

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    TipLabel->setText(QObject::tr("Rebooting Tip"));
    TipLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: rgba(255,255,255,0.65);"));
    setStyleSheet(QStringLiteral("background: #1F1F1F;"));
    connect(&m_timer, &QTimer::timeout, this, &UI_RebootProgressWidget::UpdateProgress);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

UI_RebootProgressWidget::~UI_RebootProgressWidget() = default;

QString UI_RebootProgressWidget::TipText() const { return TipLabel->text(); }

int UI_RebootProgressWidget::Percent() const { return ProgressCircleWidget->Value(); }

void UI_RebootProgressWidget::StartReboot(QString sIotId) {
    m_sIotId = sIotId;
    m_nCount = 1;
    m_timer.start(1000);
    TipLabel->setText(QObject::tr("Rebooting Tip"));
    ProgressCircleWidget->SetValue(1);
    Iot_Properties properties = IotModel::instance().GetIotPropertiesOrParent(sIotId, false);
    // Clears the status left by an earlier reboot; a stale 1 would end this run as a success at
    // its first poll.
    properties.RebootStatus = 0;
    IotModel::instance().SetIotProperties(sIotId, properties);
    show();
}

void UI_RebootProgressWidget::RebootResult(QString sIotId, bool bSuccess) {
    // A success answer changes nothing, because only the polled RebootStatus completes a run.
    // Answers for another device, or arriving after the run ended, are dropped too.
    if (bSuccess || !m_timer.isActive() || sIotId != m_sIotId) return;
    LOG(ERROR) << "Reboot Error, refused. m_sIotId:" << m_sIotId;
    m_nCount = 0;
    Finish(QObject::tr("Reboot Failed"), 0, kHideAfterFailMs);
}

void UI_RebootProgressWidget::UpdateProgress() {
    ++m_nCount;
    // The count starts at 1, so it reaches 121 after 120 ticks, and that tick ends the run.
    if (m_nCount > kTimeOutTicks) {
        LOG(ERROR) << "Reboot Error, More than " << kTimeOutTicks << "s. m_sIotId:" << m_sIotId;
        m_nCount = 0;
        Finish(QObject::tr("Reboot Time Out"), 0, kHideAfterFailMs);
        return;
    }
    if (m_nCount >= kFirstPollTick && m_nCount < kTimeOutTicks && m_nCount % kPollEvery == 0) {
        const Iot_Properties properties = IotModel::instance().GetIotPropertiesOrParent(m_sIotId, false);
        if (properties.RebootStatus == 1) {
            LOG(INFO) << "Reboot Over. m_sIotId:" << m_sIotId;
            m_nCount = kDoneTicks;
            Finish(TipLabel->text(), m_nCount / 2, kHideAfterDoneMs);
            return;
        }
        // Emitted after the check, so whatever the request brings into the model is seen at the
        // next poll, for example at count 50 after a request at 45.
        emit sig_ReqIotPro(m_sIotId);
    }
    // Without a success the ring gets no further than 60, at count 120.
    ProgressCircleWidget->SetValue(m_nCount / 2);
}

void UI_RebootProgressWidget::Finish(const QString& tip, int value, int delayMs) {
    m_timer.stop();
    TipLabel->setText(tip);
    ProgressCircleWidget->SetValue(value);
    // A later start does not cancel the hide.
    m_hideTimer.start(delayMs);
}

// Ignoring the event keeps the dialog open on a close request; the hide timer calls hide, which
// does not pass through here.
void UI_RebootProgressWidget::closeEvent(QCloseEvent* event) { event->ignore(); }

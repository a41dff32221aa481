#include "framework/splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "framework/app.h"
#include "platform/base/clock.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace framework {

namespace {

constexpr std::uint32_t kStrVersion = 2403;
constexpr std::uint32_t kStrTextColour = 2404;
constexpr std::uint32_t kStrVersionPosition = 2405;
constexpr std::uint32_t kStrAcknowledgement = 2431;
constexpr std::uint32_t kStrAcknowledgedPosition = 2432;
constexpr std::uint32_t kStrNoNeedPosition = 2433;
constexpr std::uint32_t kStrAcknowledgementPosition = 2434;
constexpr std::uint32_t kStrAcknowledgedText = 2435;
constexpr std::uint32_t kStrNoNeedText = 2436;
constexpr std::uint32_t kStrExtraLinePosition = 2437;
constexpr std::uint32_t kStrExtraLine = 2438;
constexpr std::uint32_t kImageSplash = 100;
constexpr std::uint32_t kCapabilitySplashFile = 333;
constexpr std::uint32_t kBehaviourNoVersionText = 11;
constexpr std::uint32_t kIdAcknowledgedBox = 100;
constexpr std::uint32_t kIdNoNeedBox = 101;
constexpr QPoint kDefaultTextPosition{-50, -20};
constexpr QPoint kDefaultExtraLinePosition{-50, -10};
constexpr std::string_view kAckSection = "splash ack";
constexpr std::string_view kAckKey = "no need to ack";
constexpr int kBoxRightMargin = 10;
constexpr int kBoxHeight = 12;

std::string Text(std::uint32_t id) {
    return ui::Resources::Get().String(id).value_or("");
}

QColor TextColour() {
    const auto text = ui::Resources::Get().String(kStrTextColour);
    if (!text || text->empty()) {
        return QColor::fromRgba(0xFFFFFFFFu);
    }
    return QColor::fromRgba(static_cast<QRgb>(std::strtoul(text->c_str(), nullptr, 0)));
}

}  // namespace

// The window: paints through the splash and ends an owner-mode picture on a key or a click.
class CZFSplashDisplay::Window : public QWidget {
  public:
    Window(CZFSplashDisplay& splash, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), splash_(splash) {}
    QEventLoop* loop = nullptr;

  protected:
    void paintEvent(QPaintEvent*) override { splash_.Paint(*this); }
    void keyPressEvent(QKeyEvent* e) override {
        if (loop != nullptr && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                                e->key() == Qt::Key_Escape)) {
            loop->quit();
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (loop != nullptr && e->button() == Qt::LeftButton) {
            loop->quit();
        }
    }

  private:
    CZFSplashDisplay& splash_;
};

QPoint CZFSplashDisplay::Position(const std::string& text, QSize client, QPoint fallback) {
    int x = 0;
    int y = 0;
    QPoint p = fallback;
    if (std::sscanf(text.c_str(), "%d ,%d", &x, &y) == 2) {
        p = QPoint(x, y);
    }
    if (p.x() < 0) {
        p.rx() += client.width();
    }
    if (p.y() < 0) {
        p.ry() += client.height();
    }
    return p;
}

CZFSplashDisplay::CZFSplashDisplay(ui::Window* owner, bool extraLine)
    : ownerMode_(owner != nullptr), extraLine_(extraLine) {
    CZFWinAppImpl* app = ZFGetApp();
    storedNoNeed_ = app != nullptr && app->GetProfileInt(kAckSection, kAckKey, 0) != 0;
    noNeed_ = ownerMode_ || storedNoNeed_;
    acknowledged_ = noNeed_;
    acknowledgementText_ = Text(kStrAcknowledgement);
    if (acknowledgementText_.empty()) {
        noNeed_ = acknowledged_ = true;
    }
    acknowledgementRequired_ = !acknowledged_ && !noNeed_;

    if (app != nullptr && app->IsFeatureAvailable(kCapabilitySplashFile)) {
        const auto file = app->GetModuleFolder() / "splash.jpg";
        if (QFileInfo(QString::fromStdString(file.string())).isFile()) {
            image_.load(QString::fromStdString(file.string()));
        }
    }
    if (image_.isNull()) {
        if (auto image = app != nullptr ? app->LoadResourceImage(kImageSplash) : nullptr) {
            image_ = *image;
        }
    }
    if (image_.isNull()) {
        return;
    }
    CreateWindow(owner);
    startTime_ = base::NowMs();
    window_->raise();
    window_->update();
    if (ownerMode_) {
        QEventLoop loop;
        static_cast<Window*>(window_.data())->loop = &loop;
        loop.exec();
        static_cast<Window*>(window_.data())->loop = nullptr;
    }
}

void CZFSplashDisplay::CreateWindow(ui::Window* owner) {
    QWidget* parent = owner != nullptr ? owner->widget() : nullptr;
    const Qt::WindowFlags flags =
        Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    auto* window = new Window(*this, parent, flags);
    window_ = window;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(image_.size());
    const QRect area = parent != nullptr ? parent->frameGeometry()
                       : QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1024, 768);
    window->move(area.center() - QPoint(image_.width() / 2, image_.height() / 2));
    if (!noNeed_ && !acknowledgementText_.empty()) {
        const QSize client = image_.size();
        const auto makeBox = [&](std::uint32_t textId, std::uint32_t positionId, std::uint32_t id) {
            auto* box = new QCheckBox(QString::fromStdString(Text(textId)), window);
            box->setProperty("id", id);
            const QPoint at = Position(Text(positionId), client, kDefaultTextPosition);
            // At least as high as the style draws a box, so that nothing is clipped.
            const int height = std::max(kBoxHeight, box->sizeHint().height());
            box->setGeometry(at.x(), at.y(), client.width() - kBoxRightMargin - at.x(), height);
            box->setAutoFillBackground(false);
            // The box texts stand on the picture in the splash's text colour.
            QPalette palette = box->palette();
            palette.setColor(QPalette::WindowText, TextColour());
            box->setPalette(palette);
            return box;
        };
        acknowledgedBox_ =
            makeBox(kStrAcknowledgedText, kStrAcknowledgedPosition, kIdAcknowledgedBox);
        noNeedBox_ = makeBox(kStrNoNeedText, kStrNoNeedPosition, kIdNoNeedBox);
    }
    UpdateCursor();
    window->show();
    if (ownerMode_) {
        window->setFocus();
    }
}

CZFSplashDisplay::~CZFSplashDisplay() {
    if (acknowledgementRequired_ && noNeed_ != storedNoNeed_) {
        if (CZFWinAppImpl* app = ZFGetApp()) {
            app->WriteProfileInt(kAckSection, kAckKey, noNeed_ ? 1 : 0);
        }
    }
    delete window_.data();
}

void CZFSplashDisplay::Paint(QWidget& widget) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(widget.rect(), image_);
    const QSize client = widget.size();
    painter.setPen(TextColour());
    const auto draw = [&](const std::string& text, QPoint at) {
        const QFontMetrics metrics(painter.font());
        painter.drawText(at + QPoint(0, metrics.ascent()), QString::fromStdString(text));
    };
    QFont small("Tahoma");
    small.setPointSize(7);
    small.setBold(true);
    painter.setFont(small);
    if (!ZFAppHasBehaviour(kBehaviourNoVersionText)) {
        const auto version = ui::Resources::Get().String(kStrVersion);
        draw(version && !version->empty() ? *version : "V.0",
             Position(Text(kStrVersionPosition), client, kDefaultTextPosition));
    }
    if (extraLine_) {
        if (auto line = ui::Resources::Get().String(kStrExtraLine)) {
            QString text = QString::fromStdString(*line);
            text.replace(QStringLiteral("%d"), QStringLiteral("0"));
            draw(text.toStdString(),
                 Position(Text(kStrExtraLinePosition), client, kDefaultExtraLinePosition));
        }
    }
    if (!acknowledgementText_.empty()) {
        QFont notice("Tahoma");
        notice.setPointSize(10);
        notice.setItalic(true);
        painter.setFont(notice);
        draw(acknowledgementText_,
             Position(Text(kStrAcknowledgementPosition), client, kDefaultTextPosition));
    }
}

void CZFSplashDisplay::UpdateFromBoxes() {
    if (acknowledgedBox_) {
        acknowledged_ = acknowledgedBox_->isChecked();
    }
    if (noNeedBox_) {
        noNeed_ = noNeedBox_->isChecked();
    }
}

void CZFSplashDisplay::UpdateCursor() {
    if (window_) {
        window_->setCursor(ownerMode_ || waiting_ ? Qt::ArrowCursor : Qt::WaitCursor);
    }
}

void CZFSplashDisplay::WaitFor(std::int64_t milliseconds) {
    if (image_.isNull() || !window_) {
        return;
    }
    const std::uint32_t start = base::NowMs();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!window_ || !window_->isVisible()) {
            return;
        }
        window_->raise();
        if (acknowledgementRequired_ && !acknowledged_) {
            UpdateFromBoxes();
        }
        const bool timeUp =
            milliseconds >= 0 && base::NowMs() - start >= static_cast<std::uint32_t>(milliseconds);
        if (timeUp || waiting_) {
            if (!acknowledgementRequired_ || acknowledged_) {
                return;
            }
            if (!waiting_) {
                waiting_ = true;
                UpdateCursor();
            }
        }
        if (milliseconds < 0 && !acknowledgementRequired_) {
            return;
        }
        QThread::msleep(acknowledgementRequired_ ? 10 : 1);
    }
}

void CZFSplashDisplay::Finish(ui::Window* mainWindow) {
    if (!window_) {
        return;
    }
    if (!ownerMode_) {
        const std::uint32_t shown = base::NowMs() - startTime_;
        if (acknowledgementRequired_ || shown < kMinimumShowTime) {
            if (mainWindow != nullptr && mainWindow->widget() != nullptr) {
                mainWindow->widget()->show();
                mainWindow->widget()->update();
            }
            window_->raise();
            WaitFor(shown < kMinimumShowTime ? kMinimumShowTime - shown : 0);
        }
    }
    if (mainWindow != nullptr && mainWindow->widget() != nullptr) {
        mainWindow->widget()->raise();
    }
    window_->hide();
}

}  // namespace framework

#include "framework/custom_colour_dialog.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include "framework/app.h"

namespace framework {

namespace {

// The desktop as it is now, in device pixels, with the rectangle it covers in logical ones.
struct Desktop {
    QRect area;
    QImage pixels;
};

Desktop GrabDesktop() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect area = screen->virtualGeometry();
    return {area, screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage()};
}

class Cover : public QWidget {
  public:
    Cover(CZFCustomColorDlg& dialog, Desktop desktop)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          dialog_(dialog),
          desktop_(std::move(desktop)) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(desktop_.area);
    }

    std::optional<QColor> PixelAt(QPoint global) const {
        if (desktop_.pixels.isNull() || desktop_.area.isEmpty()) {
            return std::nullopt;
        }
        const QPoint at = global - desktop_.area.topLeft();
        const double sx = static_cast<double>(desktop_.pixels.width()) / desktop_.area.width();
        const double sy = static_cast<double>(desktop_.pixels.height()) / desktop_.area.height();
        const QPoint device(static_cast<int>(at.x() * sx), static_cast<int>(at.y() * sy));
        if (!desktop_.pixels.rect().contains(device)) {
            return std::nullopt;
        }
        return QColor::fromRgb(desktop_.pixels.pixel(device));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!desktop_.pixels.isNull()) {
            QPainter(this).drawImage(rect(), desktop_.pixels);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            dialog_.EndScreenPick(e->globalPosition().toPoint());
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            dialog_.EndScreenPick(std::nullopt);
        }
    }

  private:
    CZFCustomColorDlg& dialog_;
    Desktop desktop_;
};

QIcon Swatch(QColor colour, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    QPainter(&pixmap).drawRect(0, 0, side - 1, side - 1);
    return QIcon(pixmap);
}

}  // namespace

CZFCustomColorDlg::CZFCustomColorDlg(std::uint32_t& argb, bool withAlpha, ui::Window* owner)
    : CZFDialogImpl(kTemplateId, owner), variable_(argb), withAlpha_(withAlpha) {
    // The button inside writes to the same colour; its own value never goes to the profile.
    picker_ =
        AddControl(std::make_unique<CZFColorPickButton>(argb, withAlpha), kIdPicker, kNotInProfile);
}

CZFCustomColorDlg::~CZFCustomColorDlg() {
    delete cover_.data();
}

bool CZFCustomColorDlg::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    // A colour picked with the button inside is news for the window that opened the palette,
    // not for the palette itself.
    picker_->ZFWndSetValueGetParent(Owner());
    if (QWidget* palette = ItemWidget(kIdPalette)) {
        auto* grid = new QGridLayout(palette);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(4);
        const int side = std::max(16, palette->fontMetrics().height() + 4);
        for (int i = 0; i < kSwatchCount; ++i) {
            auto* swatch = new QToolButton(palette);
            swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
            swatch->setIcon(Swatch(QColorDialog::customColor(i), side));
            swatch->setIconSize(QSize(side, side));
            swatch->setAutoRaise(true);
            QObject::connect(swatch, &QToolButton::clicked, swatch, [this, i] { ChooseSwatch(i); });
            grid->addWidget(swatch, i / kSwatchColumns, i % kSwatchColumns);
        }
    }
    return result;
}

bool CZFCustomColorDlg::OnCommand(ui::CommandId id) {
    if (id == kIdFromScreen) {
        BeginScreenPick();
        return true;
    }
    return CZFDialogImpl::OnCommand(id);
}

void CZFCustomColorDlg::TakeColour(QColor colour) {
    if (!withAlpha_) {
        colour.setAlpha(255);
    }
    variable_ = colour.rgba();
    // The button inside shows the colour too, so that nothing stores its old one back.
    picker_->UpdateData(false, true, nullptr);
    EndDialog(ui::kIdOk);
}

void CZFCustomColorDlg::ChooseSwatch(int index) {
    if (index >= 0 && index < kSwatchCount) {
        TakeColour(QColorDialog::customColor(index));
    }
}

void CZFCustomColorDlg::BeginScreenPick() {
    if (cover_ != nullptr) {
        return;
    }
    auto* cover = new Cover(*this, GrabDesktop());
    cover_ = cover;
    const std::optional<QCursor> cursor =
        ZFGetApp() != nullptr ? ZFGetApp()->LoadAppCursor(kPickCursor) : std::nullopt;
    cover->setCursor(cursor.value_or(QCursor(Qt::CrossCursor)));
    cover->show();
    cover->grabMouse();
    cover->grabKeyboard();
}

void CZFCustomColorDlg::EndScreenPick(std::optional<QPoint> global) {
    auto* cover = static_cast<Cover*>(cover_.data());
    if (cover == nullptr) {
        return;
    }
    const std::optional<QColor> colour = global ? cover->PixelAt(*global) : std::nullopt;
    cover->releaseKeyboard();
    cover->releaseMouse();
    cover->hide();
    cover->deleteLater();
    cover_ = nullptr;
    if (colour) {
        TakeColour(*colour);
    }
}

}  // namespace framework

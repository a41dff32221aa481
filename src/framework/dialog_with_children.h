#pragma once
// Resizable dialogs whose children follow the dialog's edges. Each registered child has an
// anchor per edge; on every resize the children are placed again from the rectangles they had
// when they were registered, so rounding never adds up.
//
// CZFDialogWithClient adds one client window that the derived dialog makes in place of a
// placeholder item of the template (or over the whole client without one).

#include <array>
#include <cstdint>
#include <vector>

#include "framework/dialog_impl.h"

namespace framework {

// What an edge of a child follows.
enum class Anchor : std::uint32_t {
    kFixed = 0,
    kNear = 1,    // the dialog's left or top side
    kCentre = 2,  // the dialog's centre
    kFar = 3,     // the dialog's right or bottom side
};

// Anchors of the left, top, right and bottom edges.
using Anchors = std::array<Anchor, 4>;

class CZFDialogWithChildren : public CZFDialogImpl {
  public:
    using CZFDialogImpl::CZFDialogImpl;

    // A template item, found by its id when the dialog initialises.
    void AddChildById(std::uint32_t id, Anchors anchors);
    // A window of the dialog's; its rectangle is taken now.
    void AddChildByWindow(ui::Window* window, Anchors anchors);

    // The rectangle an anchored child gets for a new client rectangle.
    static ui::Rect Reposition(const ui::Rect& initial, const Anchors& anchors,
                               const ui::Rect& oldClient, const ui::Rect& newClient);

  protected:
    // Registers the children; called once when the dialog initialises.
    virtual void AddChildren() {}
    bool OnInitDialog() override;
    void OnSize(ui::Size client) override;
    bool PlacesControlsItself() const override { return true; }

  private:
    struct Record {
        Anchors anchors{};
        std::uint32_t id = 0;
        ui::WindowRef window;
        QWidget* item = nullptr;
        ui::Rect initial;
        ui::Rect initialClient;
        bool bound = false;
    };
    void Bind(Record& record);
    QWidget* WidgetOf(const Record& record) const;

    std::vector<Record> records_;
};

class CZFDialogWithClient : public CZFDialogWithChildren {
  public:
    using CZFDialogWithChildren::CZFDialogWithChildren;
    ui::Window* Client() const { return client_; }

  protected:
    // The template item the client takes the place of; 0 for the whole client area.
    virtual std::uint32_t GetClientPlaceholderId() { return 0; }
    // Makes the client window in the rectangle and says how it is anchored.
    virtual bool CreateClient(const ui::Rect& rect, ui::Window*& client, Anchors& anchors) = 0;
    bool OnInitDialog() override;

  private:
    ui::Window* client_ = nullptr;
};

}  // namespace framework

#pragma once
// Dialogs made from templates: Qt Designer files found by numeric id in the resources, whose
// controls carry their numeric ids in the dynamic property "id".
//
// One class serves as a modal dialog (DoModal), a modeless one (CreateModeless) and a child
// embedded in another window (CreateChild). Clicking a button with an id sends that id to the
// dialog as a command; Enter and Escape send kIdOk and kIdCancel, which end the dialog by
// default. A dialog that places its controls itself (PlacesControlsItself) starts from the
// rectangles its template's layout gave them; from then on nothing moves them but the dialog.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace ui {

// A dynamic property of a control whose changes another control reports (a slider paired with
// an edit): the dialog does not report the control itself.
inline constexpr char kReportedByPartnerProperty[] = "reportedByPartner";

class Dialog : public Window {
  public:
    explicit Dialog(std::uint32_t templateId, Window* owner = nullptr);
    ~Dialog() override;

    std::uint32_t TemplateId() const { return templateId_; }
    Window* Owner() const { return owner_; }
    void SetOwner(Window* owner) { owner_ = owner; }

    // Runs the dialog and answers how it ended: the code given to EndDialog, or -1 when the
    // template cannot be loaded.
    int DoModal();
    // A top-level dialog that leaves the caller running; false when the template is missing.
    bool CreateModeless(Window* owner = nullptr);
    // The dialog as a child of the parent, at the rectangle (its template size when null).
    bool CreateChild(Window* parent, const Rect* rect = nullptr, std::uint32_t id = 0);
    // Ends a modal dialog with the code; a modeless or child dialog is hidden.
    void EndDialog(int result);
    bool IsModal() const { return modal_; }
    // The code the dialog ended with; 0 while it runs.
    int Result() const { return result_; }

    // The template control with the id as a window object (attached on first use), or null.
    Window* GetItem(std::uint32_t id);
    QWidget* ItemWidget(std::uint32_t id) const;
    // Every control id of the template, in tab order.
    std::vector<std::uint32_t> ItemIds() const;
    // The control's rectangle in the dialog's client coordinates; empty when there is none.
    Rect ItemRect(std::uint32_t id) const;
    void SetItemText(std::uint32_t id, std::string_view text);
    std::string ItemText(std::uint32_t id) const;
    void EnableItem(std::uint32_t id, bool enable);
    void ShowItem(std::uint32_t id, bool show);
    void CheckItem(std::uint32_t id, bool checked);
    bool IsItemChecked(std::uint32_t id) const;

    // Reports a change of a control as the user's, for a control that learns of it itself (an
    // edit moved by its slider). Nothing is reported while changes are quiet.
    void ReportControlChanged(std::uint32_t id);
    // While one lives, the values that code puts into the dialog's controls are not reported as
    // the user's changes.
    class QuietChanges {
      public:
        explicit QuietChanges(Dialog* dialog);
        ~QuietChanges();
        QuietChanges(const QuietChanges&) = delete;
        QuietChanges& operator=(const QuietChanges&) = delete;

      private:
        WindowRef dialog_;
    };
    bool ChangesAreQuiet() const { return quietDepth_ > 0; }

    // Centres the dialog over a window (the owner, or the screen when there is none).
    void CenterWindow(Window* over = nullptr);

    // Tests run modal dialogs without a modal loop: the dialog is made and initialised, the
    // script works its controls (sending it commands ends it as a click would) and answers the
    // code for a dialog it did not end.
    static void SetModalScript(std::function<int(Dialog&)> script);

  protected:
    // After the controls exist and before the dialog shows. Answer false when the dialog set
    // the focus itself.
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }
    // A control's value was changed by the user (text typed, entry chosen, slider moved, box
    // ticked).
    virtual void OnControlChanged(std::uint32_t id) { (void)id; }
    virtual bool PlacesControlsItself() const { return false; }
    // Where a modal or modeless dialog appears once it is made; the default centres it over
    // its owner.
    virtual void PlaceWindow() { CenterWindow(owner_); }

    bool OnCommand(CommandId id) override;
    QWidget* CreateWidget(QWidget* parent) override;
    bool OnCreate() override;
    void OnClose() override { OnCancel(); }
    // A dialog that places its controls itself keeps its template's items on a form as large
    // as the dialog, so that items moved into new room are not cut off.
    void OnSize(Size client) override;

  private:
    friend class DialogWidget;
    bool Build(Window* parent, const Rect* rect, std::uint32_t id, bool child);
    void FreezeLayout();
    void ConnectControls();

    std::uint32_t templateId_;
    Window* owner_;
    bool modal_ = false;
    bool child_ = false;
    int result_ = 0;
    int quietDepth_ = 0;
    QPointer<QWidget> form_;
    bool layoutFrozen_ = false;
    std::map<std::uint32_t, std::unique_ptr<Window>> items_;
};

}  // namespace ui

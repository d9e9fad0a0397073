/*
 * Builds a non-modal dialog from records, owned by the stage window and centred over it. Each
 * button click, check-box click, list selection change, and Esc or close request reaches a
 * DialogListener as a command id. Impl keeps the controls by id and looks them up by type, so a
 * query on an unknown id or the wrong kind of control answers empty, false or zero. Destroying a
 * DialogWindow detaches its frame and deletes the frame later, so a late command reaches nobody.
 * BusyCursor shows Qt's wait cursor only when a GUI application exists.
 */
#include "platform/boxes/DialogWindow.h"

#include "platform/pictures/DisplayText.h"
#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include <map>
#include <optional>

namespace platform {

namespace {

// The frame itself. It outlives its DialogWindow by a turn of the loop when the window is
// destroyed from inside one of its own commands; once detached it tells nobody anything.
class DialogWidget : public QDialog {
  public:
    // Only a title bar is asked for. The frame is not modal to the toolkit, and closing it never
    // quits the application.
    DialogWidget(QWidget* owner, DialogWindow& window, DialogListener& listener)
        : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          window_(&window), listener_(&listener) {
        setModal(false);
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    // Commands arriving after detach are dropped, because the DialogWindow they would name may
    // already be gone.
    void send(int32_t id) {
        if (listener_ != nullptr)
            listener_->dialogCommand(*window_, id);
    }
    void detach() {
        window_ = nullptr;
        listener_ = nullptr;
    }

    // Esc and the frame's close request: the listener decides what closes.
    void reject() override { send(kDialogCancel); }

  private:
    DialogWindow* window_;
    DialogListener* listener_;
};

// Keeps a field's text within the characters a record holds: one byte each once in Latin-1,
// the program's 8-bit form. A character beyond Latin-1 counts one too; the caller refuses it.
class CharacterLimit : public QValidator {
  public:
    CharacterLimit(int32_t maxCharacters, QObject* parent)
        : QValidator(parent), maxCharacters_(maxCharacters) {}
    // Counts code points, not UTF-16 units, so a character outside the BMP counts once. Text over
    // the limit is refused outright rather than trimmed.
    State validate(QString& input, int&) const override {
        return input.toUcs4().size() <= maxCharacters_ ? Acceptable : Invalid;
    }

  private:
    int32_t maxCharacters_;
};

QRect placeOf(const ControlRecord& record) {
    return QRect(record.x, record.y, record.width, record.height);
}

} // namespace

struct DialogWindow::Impl {
    // The pointers are guarded because Qt deletes the controls with their parent; a lookup made
    // afterwards sees null rather than a dangling pointer.
    QPointer<DialogWidget> widget;
    std::map<int32_t, QPointer<QWidget>> controls;
    std::optional<ModalScope> scope;

    // Answers null for an unknown id, a deleted control or a control of another type.
    template <typename Control> Control* control(int32_t id) const {
        auto found = controls.find(id);
        return found == controls.end() ? nullptr : qobject_cast<Control*>(found->second.data());
    }
    void add(int32_t id, QWidget* control, const ControlRecord& record) {
        control->setGeometry(placeOf(record));
        // A second control with the same id replaces the first one in the map, but both stay on
        // the frame.
        controls[id] = control;
    }
};

DialogWindow::DialogWindow(const DialogRecord& record, DialogListener& listener)
    : impl_(std::make_unique<Impl>()) {
    // The scope is entered before the frame exists, and the destructor leaves it only after the
    // frame is hidden.
    impl_->scope.emplace();
    QWidget* owner = ownerWindow();
    auto* widget = new DialogWidget(owner, *this, listener);
    impl_->widget = widget;
    widget->setWindowTitle(QString::fromLocal8Bit(record.title));
    widget->setFixedSize(record.clientWidth, record.clientHeight);

    // The client area is centred over the owner's client area (halves rounded toward zero); the
    // frames, drawn by the same window manager, then centre alike.
    QRect area;
    if (owner != nullptr)
        area = owner->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An owner at x 100 that is 640 wide, with a 300-wide dialog, gives x = 100 + 170 = 270. A
    // dialog wider than the area gets a negative offset and overhangs both sides.
    widget->setGeometry(area.x() + (area.width() - record.clientWidth) / 2,
                        area.y() + (area.height() - record.clientHeight) / 2, record.clientWidth,
                        record.clientHeight);
}

DialogWindow::~DialogWindow() {
    // Detaching comes first, so nothing triggered by the hide or by a queued event reaches the
    // listener. deleteLater lets a command running inside the widget finish before the widget is
    // freed.
    if (DialogWidget* widget = impl_->widget) {
        widget->detach();
        widget->hide();
        widget->deleteLater();
    }
    impl_->scope.reset();
}

void DialogWindow::addButton(int32_t id, const ControlRecord& record, bool isDefault) {
    DialogWidget* widget = impl_->widget;
    if (widget == nullptr)
        return;
    auto* button = new QPushButton(QString::fromLocal8Bit(record.caption), widget);
    button->setDefault(isDefault);
    impl_->add(id, button, record);
    // The lambda captures the widget rather than this and uses it as the connection's context, so
    // the connection ends with the frame.
    QObject::connect(button, &QPushButton::clicked, widget, [widget, id] { widget->send(id); });
}

void DialogWindow::addCheckBox(int32_t id, const ControlRecord& record) {
    DialogWidget* widget = impl_->widget;
    if (widget == nullptr)
        return;
    auto* box = new QCheckBox(QString::fromLocal8Bit(record.caption), widget);
    impl_->add(id, box, record);
    QObject::connect(box, &QCheckBox::clicked, widget, [widget, id] { widget->send(id); });
}

void DialogWindow::addListBox(int32_t id, const ControlRecord& record) {
    DialogWidget* widget = impl_->widget;
    if (widget == nullptr)
        return;
    auto* list = new QListWidget(widget);
    // Several items can be selected at once, and each change sends the list's id.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setSortingEnabled(false); // the caller's order is the order shown
    impl_->add(id, list, record);
    QObject::connect(list, &QListWidget::itemSelectionChanged, widget,
                     [widget, id] { widget->send(id); });
}

void DialogWindow::addEdit(int32_t id, const ControlRecord& record, int32_t maxCharacters) {
    DialogWidget* widget = impl_->widget;
    if (widget == nullptr)
        return;
    auto* field = new QLineEdit(widget);
    field->setFrame(false);
    // maxLength counts UTF-16 units and the validator counts code points, so text must pass both
    // limits.
    field->setMaxLength(maxCharacters);
    field->setValidator(new CharacterLimit(maxCharacters, field));
    impl_->add(id, field, record);
}

void DialogWindow::show() {
    if (DialogWidget* widget = impl_->widget)
        widget->show();
}

void DialogWindow::bringToFront() {
    if (DialogWidget* widget = impl_->widget) {
        widget->raise();
        widget->activateWindow();
    }
}

bool DialogWindow::isActive() const {
    return impl_->widget && impl_->widget->isActiveWindow();
}

void DialogWindow::focus(int32_t id) {
    if (QWidget* control = impl_->control<QWidget>(id))
        control->setFocus(Qt::OtherFocusReason);
}

void DialogWindow::setEnabled(int32_t id, bool enabled) {
    if (QWidget* control = impl_->control<QWidget>(id))
        control->setEnabled(enabled);
}

bool DialogWindow::isEnabled(int32_t id) const {
    QWidget* control = impl_->control<QWidget>(id);
    return control && control->isEnabled();
}

void DialogWindow::setChecked(int32_t id, bool checked) {
    if (auto* box = impl_->control<QCheckBox>(id))
        box->setChecked(checked);
}

bool DialogWindow::isChecked(int32_t id) const {
    auto* box = impl_->control<QCheckBox>(id);
    return box && box->isChecked();
}

void DialogWindow::setItems(int32_t id, const std::vector<std::string>& items) {
    auto* list = impl_->control<QListWidget>(id);
    if (list == nullptr)
        return;
    // Refilling is not a choice of the user's: it sends no selection change.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& text : items) {
        auto* item = new QListWidgetItem(displayText(text), list);
        // The bytes themselves travel with the item, so a name that is not valid in the
        // locale's encoding still comes back exactly as stored.
        item->setData(Qt::UserRole, QByteArray(text.data(), qsizetype(text.size())));
    }
}

int32_t DialogWindow::itemCount(int32_t id) const {
    auto* list = impl_->control<QListWidget>(id);
    return list ? int32_t(list->count()) : 0;
}

std::string DialogWindow::itemText(int32_t id, int32_t index) const {
    auto* list = impl_->control<QListWidget>(id);
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (item == nullptr)
        return {};
    const QByteArray bytes = item->data(Qt::UserRole).toByteArray();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

bool DialogWindow::isSelected(int32_t id, int32_t index) const {
    auto* list = impl_->control<QListWidget>(id);
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item && item->isSelected();
}

int32_t DialogWindow::selectedCount(int32_t id) const {
    auto* list = impl_->control<QListWidget>(id);
    return list ? int32_t(list->selectedItems().size()) : 0;
}

std::string DialogWindow::text(int32_t id, uint32_t* beyondLatin1) const {
    if (beyondLatin1)
        *beyondLatin1 = 0;
    auto* field = impl_->control<QLineEdit>(id);
    std::string latin1;
    if (field == nullptr)
        return latin1;
    // Characters up to 0xFF are kept as single bytes. Others are left out, and the first of them
    // is reported in beyondLatin1, which stays 0 when there is none. For example, "a€b" gives "ab"
    // with 0x20AC.
    for (const char32_t c : field->text().toUcs4()) {
        if (c <= 0xFF)
            latin1 += char(c);
        else if (beyondLatin1 && *beyondLatin1 == 0)
            *beyondLatin1 = uint32_t(c);
    }
    return latin1;
}

BusyCursor::BusyCursor() {
    // Only a GUI application has a cursor to override. With a core application or none at all, the
    // pair does nothing; otherwise each destructor undoes its own constructor's override.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform

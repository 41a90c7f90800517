#include "entry/fmt_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <limits>

#include "numerics/exception.h"

namespace kestrine {
namespace {

// Leaving for another window or a popup menu and coming back is no entry or exit.
bool IsWindowSwitch(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// The characters a key types, as the system's character messages carry them: Ctrl with a
// letter gives its control code, Enter 13, Escape 27. Navigation and editing keys (arrows,
// Home, Delete, Shift+Insert) type nothing and stay with the line edit.
std::u32string TypedCharacters(const QKeyEvent& e) {
    const int key = e.key();
    const Qt::KeyboardModifiers mods = e.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z) {
        return std::u32string(1, static_cast<char32_t>(key - Qt::Key_A + 1));
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return U"\r";
    if (key == Qt::Key_Escape) return U"\x1b";
    const QString text = e.text();
    if (text.isEmpty()) return {};
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
    }
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

}  // namespace

void UnitsLabelWidget::SetCaption(std::string_view caption) {
    setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

TFmtEdit::TFmtEdit(QWidget* parent)
    : QLineEdit(parent), alertSound_([] { QApplication::beep(); }), model_(*this) {
    setMaxLength(0);
}

TFmtEdit::~TFmtEdit() = default;

void TFmtEdit::setMaxLength(int length) {
    maxLength_ = length;
    QLineEdit::setMaxLength(length > 0 ? length : std::numeric_limits<int>::max());
}

void TFmtEdit::Assign(const QObject* source) {
    const auto* other = qobject_cast<const TFmtEdit*>(source);
    if (other == nullptr) {
        const char* from = source != nullptr ? source->metaObject()->className() : "nil";
        throw Exception(std::string("Cannot assign a ") + from + " to a TFmtEdit");
    }
    model_.Assign(other->model_);
}

bool TFmtEdit::event(QEvent* e) {
    // Escape undoes the entry while there is one, before any window shortcut sees it.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && model_.WantsEscape()) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

bool TFmtEdit::TypeCharacter(char32_t ch) {
    if (OnKeyPress) OnKeyPress(ch);
    return model_.KeyPress(ch);
}

void TFmtEdit::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    if (OnKeyDown) {
        OnKeyDown(key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    if (key == Qt::Key_Backspace) {
        model_.BackspaceKeyDown();
        TypeCharacter(8);
        e->accept();
        return;
    }
    if (key == Qt::Key_Escape && !model_.WantsEscape()) {
        e->ignore();  // nothing to undo: the window may use it
        return;
    }
    const std::u32string chars = TypedCharacters(*e);
    if (chars.empty()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    for (char32_t ch : chars) {
        if (TypeCharacter(ch)) {
            QLineEdit::keyPressEvent(e);  // copy, paste, cut
            return;
        }
    }
    e->accept();
}

void TFmtEdit::focusInEvent(QFocusEvent* e) {
    if (focusComingBack_ || (entered_ && IsWindowSwitch(e->reason()))) {
        // The entry goes on: its saved text and modified flag stay.
        focusComingBack_ = false;
        entered_ = true;
        QLineEdit::focusInEvent(e);
        return;
    }
    entered_ = true;
    model_.FocusEntering();
    QLineEdit::focusInEvent(e);
    if (e->reason() != Qt::MouseFocusReason) {
        if (autoSelect_) {
            selectAll();
        } else {
            deselect();
        }
    }
    if (OnEnter) OnEnter();
    model_.DoEnter();
}

void TFmtEdit::focusOutEvent(QFocusEvent* e) {
    if (!entered_ || IsWindowSwitch(e->reason())) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    entered_ = false;
    model_.FocusLeaving();
    QLineEdit::focusOutEvent(e);
    if (OnExit) OnExit();
}

std::string TFmtEdit::Text() const {
    return text().toStdString();
}

void TFmtEdit::ReplaceText(std::string_view t) {
    setText(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    setModified(false);
}

std::size_t TFmtEdit::SelStart() const {
    const int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    return static_cast<std::size_t>(text().left(pos).toUtf8().size());
}

std::size_t TFmtEdit::SelLength() const {
    if (!hasSelectedText()) return 0;
    return static_cast<std::size_t>(
        text().mid(selectionStart(), selectionLength()).toUtf8().size());
}

void TFmtEdit::SetSelection(std::size_t start, std::size_t length) {
    const QByteArray utf8 = text().toUtf8();
    const auto position = [&](std::size_t bytes) {
        return static_cast<int>(QString::fromUtf8(utf8.left(static_cast<qsizetype>(bytes))).size());
    };
    const int from = position(start);
    if (length == 0) {
        setCursorPosition(from);
    } else {
        setSelection(from, position(start + length) - from);
    }
}

void TFmtEdit::TakeFocusBack() {
    // Not while Qt is moving the focus away: once it has settled. A box that still has the
    // focus (a clamp by Enter) gets no focus event, so the flag goes with the call.
    focusComingBack_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            setFocus(Qt::OtherFocusReason);
            focusComingBack_ = false;
        },
        Qt::QueuedConnection);
}

void TFmtEdit::Alert() {
    if (alertSound_) alertSound_();
}

}  // namespace kestrine

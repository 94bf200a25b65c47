// A holder of one child view that is remade only when its key changes, so a
// screen that rebuilds on every controller change keeps the state of the
// controls whose inputs did not change.
#pragma once

#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace dravel {

class KeyedSlot final : public QWidget {
 public:
  explicit KeyedSlot(QWidget* parent = nullptr) : QWidget(parent) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
  }
  // `make` may answer null: the slot then stays empty under that key.
  template <typename Make>
  QWidget* put(const QString& key, Make make) {
    if (_child && key == _key) return _child;
    drop();
    _key = key;
    _child = make();
    if (_child) layout()->addWidget(_child);
    // An empty slot takes no room (nor the spacing around it) in its row.
    setVisible(_child != nullptr);
    return _child;
  }
  void clear() {
    drop();
    _key.clear();
    setVisible(false);
  }
  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] const QString& key() const { return _key; }

 private:
  void drop() {
    if (!_child) return;
    // Deferred: the child may be running the handler that caused the rebuild.
    _child->hide();
    _child->deleteLater();
    _child = nullptr;
  }
  QString _key;
  QPointer<QWidget> _child;
};

}  // namespace dravel

// Stored rich content shown read-only: sanitised once per content, with a
// notice when something could not be shown in full, mention chips that
// follow the live workspace and open what they point to, and tables drawn
// as grids. EditorContentCover wraps it as the cover of the full-screen
// editor pages.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/presentation/features/rich_content/rich_text_builder.h"
#include "app/presentation/features/rich_content/safe_rich_content.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/row_list.h"

class QVBoxLayout;

namespace dravel {

class DravelController;
class DvLabel;
class RichChipSet;
class RichFlow;

class DravelRichContent final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kPartialNotice =
      "Algunos elementos se muestran parcialmente; el contenido original permanece guardado.";
  static constexpr double kNoticeSize = 12;
  static constexpr double kNoticeGap = 12;

  using OpenTask = std::function<void(const TaskItem&)>;
  using OpenDocument = std::function<void(const TaskDocument&)>;

  DravelRichContent(const QString& html, DravelController& controller, OpenTask onOpenTask,
                    OpenDocument onOpenDocument = {}, QWidget* parent = nullptr);
  ~DravelRichContent() override;

  // Sanitises and rebuilds only when the text differs from the shown one.
  void setHtml(const QString& html);
  [[nodiscard]] const QString& html() const { return _html; }
  [[nodiscard]] const SafeRichContent& safe() const { return _safe; }
  // The text style of the content (the cover reads larger).
  void setTextStyle(double fontSize, double lineHeight);
  // How often the text was built from the cleaned content (for tests).
  [[nodiscard]] int textBuilds() const { return _builds; }
  [[nodiscard]] const RichChipSet& chips() const { return *_chips; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 private:
  void rebuild();
  void sync();
  void openChip(int index);
  [[nodiscard]] std::size_t taskFingerprint() const;

  DravelController& _controller;
  OpenTask _onOpenTask;
  OpenDocument _onOpenDocument;
  QString _html;
  SafeRichContent _safe;
  double _fontSize = 13.5;
  double _lineHeight = 1.35;
  QVBoxLayout* _column;
  DvLabel* _notice;
  QPointer<RichFlow> _flow;
  RichChipSet* _chips;
  SyncScheduler _scheduler;
  // What the shown text was built with: the environment calls again when
  // the view is put in a window, mostly of the same look.
  struct BuiltWith {
    std::shared_ptr<const html::HtmlTree> tree;
    DravelPalette palette;
    double scale = 0;
    double textScale = 0;
    double fontSize = 0;
    double lineHeight = 0;
    QFont font;
    bool operator==(const BuiltWith&) const = default;
  };
  std::optional<BuiltWith> _builtWith;
  int _builds = 0;
  // What the chips were last resolved against.
  std::size_t _fingerprint = 0;
  RowList<TaskDocument> _documents;
  RowList<TaskGroup> _groups;
  std::optional<QString> _userId;
};

// The read-only cover the full-screen editor pages hand to the live editor:
// the content at 14 px with line height 1.6, at most 680 wide and centred;
// its chips open nothing. The enclosing view scrolls.
class EditorContentCover final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 680;
  static constexpr double kFontSize = 14;
  static constexpr double kLineHeight = 1.6;

  EditorContentCover(const QString& html, DravelController& controller, QWidget* parent = nullptr);
  [[nodiscard]] DravelRichContent* content() const { return _content; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  DravelRichContent* _content;
};

}  // namespace dravel

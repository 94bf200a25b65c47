// The kit gallery: one scrolling page with every control in every state,
// grouped under headings. Each file of sections registers its own, so new
// controls add a file instead of editing a shared list.
#pragma once

#include <QLayout>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/ui/controls/dv_flow_layout.h"

namespace dravel::gallery {

using SectionBuilder = std::function<QWidget*()>;

struct Section {
  QString title;
  SectionBuilder build;
  int order;  // lower first
};

// Adds a section to the page; sections of equal order keep their registration order.
void addGallerySection(const QString& title, SectionBuilder build, int order = 100);
[[nodiscard]] const std::vector<Section>& gallerySections();

// Registers a section from a file of its own at start-up.
struct SectionRegistration {
  SectionRegistration(const QString& title, SectionBuilder build, int order = 100) {
    addGallerySection(title, std::move(build), order);
  }
};

// The whole page: every registered section under its heading, on the theme's background.
[[nodiscard]] QWidget* buildGalleryPage(QWidget* parent);
// The page's full height at `width`, for grabbing it whole.
[[nodiscard]] int galleryPageHeight(QWidget* page, int width);

using FlowLayout = DvFlowLayout;

// A captioned cell: the control above a small caption naming its state.
[[nodiscard]] QWidget* captioned(QWidget* control, const QString& caption);
// A wrapping row of widgets.
[[nodiscard]] QWidget* flowRow(std::vector<QWidget*> widgets, int spacing = 12);
// A column of rows.
[[nodiscard]] QWidget* column(std::vector<QWidget*> rows, int spacing = 14);

}  // namespace dravel::gallery

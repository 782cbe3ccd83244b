#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class MRKOTools;

/// The pane a sidebar row shows: owned by the options controller, or one the process shares (the Preferences and
/// remote panes), which the controller only borrows while it shows it.
struct MRKOOptionsPane
{
    [[nodiscard]] static MRKOOptionsPane owned(std::unique_ptr<QWidget> view);
    [[nodiscard]] static MRKOOptionsPane shared(QWidget &view);
    [[nodiscard]] QWidget *view() const { return m_view; }

    /// Runs each time before the pane is put into the content area.
    std::function<void()> willShow;

private:
    std::unique_ptr<QWidget> m_owned;
    QPointer<QWidget> m_view;
};

namespace inkora {

/// The panes of the options sidebar's rows, each made the first time its row is asked for and kept; made again
/// when a shared one went away.
class OptionsPanes final
{
public:
    /// The tool bar the first page works on, read each time that page is shown.
    using ToolsSource = std::function<MRKOTools *()>;
    static constexpr int kRowCount = 12;

    explicit OptionsPanes(ToolsSource tools);
    ~OptionsPanes();
    OptionsPanes(const OptionsPanes &) = delete;
    OptionsPanes &operator=(const OptionsPanes &) = delete;

    /// The pane of a pane row, made on first use; null for every other row.
    [[nodiscard]] QWidget *paneForRow(int row);
    /// Runs what the row's pane wants done before it is shown; nothing before the pane is made.
    void willShow(int row) const;
    /// A new pane for a row; an empty one for a row without a pane.
    [[nodiscard]] MRKOOptionsPane makePane(int row) const;

private:
    ToolsSource m_tools;
    std::array<std::unique_ptr<MRKOOptionsPane>, kRowCount> m_panes;
};

} // namespace inkora

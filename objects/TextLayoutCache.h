#pragma once

#include "objects/AttributedString.h"
#include "objects/TextLayout.h"

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

namespace inkora {

/// Laid-out texts kept for reuse, the most recently used last to go. A text box dragged open lays out the same text
/// at the same few sizes again and again, and every new layout builds a document and looks up its font at its size.
class TextLayoutCache
{
public:
    static constexpr std::size_t kDefaultCapacity = 128;

    explicit TextLayoutCache(std::size_t capacity = kDefaultCapacity);
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache &) = delete;
    TextLayoutCache &operator=(const TextLayoutCache &) = delete;

    /// The string laid out in a container of the width, as `TextLayout(string, width)` lays it out. Fonts count as
    /// the same only when they were asked for the same way. The reference lasts until the next call.
    [[nodiscard]] const TextLayout &layout(const AttributedString &string, double width = 0);
    /// Whether that layout is kept, without using it.
    [[nodiscard]] bool holds(const AttributedString &string, double width = 0) const;
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

private:
    struct Key
    {
        AttributedString string;
        double width = 0;
        bool operator==(const Key &other) const;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &key) const;
    };
    struct Entry
    {
        Key key;
        std::unique_ptr<TextLayout> layout;
    };

    std::size_t m_capacity;
    std::list<Entry> m_entries; // least recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_index;
};

} // namespace inkora

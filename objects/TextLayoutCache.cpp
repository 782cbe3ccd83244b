/*
 * Keeps TextLayout objects in a list ordered from least to most recently used, with a hash map
 * from each key (string and width) to its list node. A hit moves its node to the end; a miss at
 * capacity first drops the front node, then builds and appends a new layout.
 */
#include "objects/TextLayoutCache.h"

#include <QHashFunctions>

#include <algorithm>

namespace inkora {

bool TextLayoutCache::Key::operator==(const Key &other) const
{
    if (width != other.width || string.string() != other.string.string())
        return false;
    // Strictly the same fonts: AttributedString's own comparison leaves out how a font was asked for, which can
    // change the layout.
    const std::vector<TextRun> &a = string.runs(), &b = other.string.runs();
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TextRun &x, const TextRun &y) {
        return x.length == y.length && x.alignment == y.alignment && x.font == y.font;
    });
}

std::size_t TextLayoutCache::KeyHash::operator()(const Key &key) const
{
    // Hashes the same fields that operator== compares, so equal keys always hash alike.
    std::size_t seed = qHash(key.string.string(), qHash(key.width));
    for (const TextRun &run : key.string.runs())
        seed = qHashMulti(seed, run.length, run.alignment, run.font);
    return seed;
}

// A capacity of 0 becomes 1, so layout() always has room for the entry it returns.
TextLayoutCache::TextLayoutCache(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1)) {}

TextLayoutCache::~TextLayoutCache() = default;

bool TextLayoutCache::holds(const AttributedString &string, double width) const
{
    return m_index.find(Key{string, width}) != m_index.end();
}

const TextLayout &TextLayoutCache::layout(const AttributedString &string, double width)
{
    Key key{string, width};
    if (const auto found = m_index.find(key); found != m_index.end()) {
        // splice relinks the node without invalidating iterators, so the map's stored iterators
        // stay valid.
        m_entries.splice(m_entries.end(), m_entries, found->second);
        return *found->second->layout;
    }
    if (m_entries.size() >= m_capacity) {
        // Erases from the map before popping, while the front node's key still exists.
        m_index.erase(m_entries.front().key);
        m_entries.pop_front();
    }
    auto layout = std::make_unique<TextLayout>(string, width);
    m_entries.push_back({key, std::move(layout)});
    // The key is moved only after push_back has copied it into the entry.
    m_index.emplace(std::move(key), std::prev(m_entries.end()));
    return *m_entries.back().layout;
}

} // namespace inkora

/*
 * Replaces a span of the fake view's text, moves the caret past the new text, and registers an
 * undo that restores both.
 */
#include "tests/remote/FakeRemoteShell.h"

void FakeTextView::replaceCharactersInRangeWithString(qsizetype location, qsizetype length, const QString &with)
{
    const QString before = text;
    const qsizetype caretBefore = caret;
    text.replace(location, length, with);
    caret = location + with.size();
    undo.registerUndo(static_cast<const void *>(this), [this, before, caretBefore] {
        text = before;
        caret = caretBefore;
    });
}

#pragma once

namespace inkora {

/// The new files that saves of runs killed in their middle left in the program's folders.
class LeftSaveFiles final
{
public:
    LeftSaveFiles() = delete;

    /// Removes those of ended runs from the data, cache and settings folders and the folders of the program's in
    /// them, a link in the place of one followed to the user's folder; nothing else.
    static void removeFromProgramsFolders();
};

} // namespace inkora

#pragma once
// Plug-in-wide variables of the book and work editors (they live as long as the module).
namespace leaf {

struct TEditVars {
    int EditWorkID = 0;         // the work that the work editor opens
    int AuthorsItemID = 0;      // the book or work whose authors the authors dialog edits
    int TransItemID = 0;        // the work whose translators the translators dialog edits
    int ContentAuthorWidth = 0; // remembered width of the works grid's author column
};

inline TEditVars &EV()
{
    static TEditVars v;
    return v;
}

} // namespace leaf

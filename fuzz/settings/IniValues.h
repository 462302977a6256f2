#pragma once
// Every line's key and value of a profile-style INI file as its readers give them, by section
// in file order.
#include "platform/core/IniFile.h"

#include <QList>
#include <QPair>

using IniValues = QList<QPair<QString, QList<QPair<QString, QString>>>>; // section, its pairs

inline IniValues iniValues(const platform::IniFile &ini)
{
    IniValues out;
    for (const QString &section : ini.readSections())
        out.append({section, ini.readSectionPairs(section)});
    return out;
}

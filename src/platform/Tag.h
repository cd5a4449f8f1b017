#pragma once

// An integer Tag on any component: the string id of the text it shows
// (0: keeps its designed text).

#include <QObject>
#include <QVariant>

namespace zelmora {

inline constexpr const char* TagProperty = "Tag";

inline int Tag(const QObject* object)
{
    return object ? object->property(TagProperty).toInt() : 0;
}

inline void SetTag(QObject* object, int tag)
{
    if (object)
        object->setProperty(TagProperty, tag);
}

} // namespace zelmora

// What the system's mapper shows of its own lists, bound here as read-only views: the engine
// listeners it made (EventListenerList: len() and indexing) and the tracks it made per model
// track system (TracksMap: len() and values()). A view refers into its mapper, which it keeps
// alive.

%{
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora::Vehicles::Tracks {
class System;
}

namespace kvoengine {

// The listener at `index` (negative from the end), holding an engine reference; IndexError
// beyond the list.
inline PyObject* listenerAt(const std::vector<kvoSDK::EventListenerRef>& listeners, long index,
                            swig_type_info* listenerType)
{
    const long size = static_cast<long>(listeners.size());
    if (index < 0)
        index += size;
    if (index < 0 || index >= size) {
        PyErr_SetString(PyExc_IndexError, "EventListenerList index out of range");
        return nullptr;
    }
    kvoSDK::EventListener* listener = listeners[static_cast<std::size_t>(index)].get();
    if (listener == nullptr)
        return SWIG_Py_Void();
    listener->ref();
    return SWIG_NewPointerObj(listener, listenerType, SWIG_POINTER_OWN);
}

} // namespace kvoengine
%}

%nodefaultctor std::vector< kvo::ref_ptr< kvoSDK::EventListener > >;
%extend std::vector< kvo::ref_ptr< kvoSDK::EventListener > > {
    size_t __len__() const { return $self->size(); }
    PyObject* __getitem__(long index) const
    {
        return kvoengine::listenerAt(*$self, index, SWIG_TypeQuery("kvoSDK::EventListener *"));
    }
}

%nodefaultctor std::unordered_map< std::shared_ptr< velmora::Vehicles::Tracks::System >,kvo::ref_ptr< kvoVehicle::Track > >;
%extend std::unordered_map< std::shared_ptr< velmora::Vehicles::Tracks::System >,kvo::ref_ptr< kvoVehicle::Track > > {
    size_t __len__() const { return $self->size(); }
    // The tracks, in the map's order.
    PyObject* values() const
    {
        std::vector<kvo::ref_ptr<kvoVehicle::Track>> tracks;
        for (const auto& entry : *$self)
            tracks.push_back(entry.second);
        swig_type_info* trackType = SWIG_TypeQuery("kvoVehicle::Track *");
        return kvoengine::engineTuple(
            tracks, [&](kvoVehicle::Track* track) { return SWIG_NewPointerObj(track, trackType, SWIG_POINTER_OWN); });
    }
}

%template(EventListenerList) std::vector< kvo::ref_ptr< kvoSDK::EventListener > >;
%template(TracksMap) std::unordered_map< std::shared_ptr< velmora::Vehicles::Tracks::System >,kvo::ref_ptr< kvoVehicle::Track > >;

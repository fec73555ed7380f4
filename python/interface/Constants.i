// The module's integer constants, in the order they are installed (after SHARED_PTR_DISOWN,
// which the shared-pointer support defines first): the export's trimesh modes and material
// naming rules, and the recommended listener priorities.

%{
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
%}

%constant int KvoToVelmoraTrimeshMode_OBJ_EXPORT = static_cast<int>(kvovelmora::KvoToVelmoraTrimeshMode::OBJ_EXPORT);
%constant int KvoToVelmoraTrimeshMode_INLINE = static_cast<int>(kvovelmora::KvoToVelmoraTrimeshMode::INLINE);
%constant int KvoToVelmoraTrimeshMode_CACHED = static_cast<int>(kvovelmora::KvoToVelmoraTrimeshMode::CACHED);
%constant int KvoToVelmoraMaterialNamingRule_VELMORA_NAME = static_cast<int>(kvovelmora::KvoToVelmoraMaterialNamingRule::VELMORA_NAME);
%constant int KvoToVelmoraMaterialNamingRule_KVO_NAME = static_cast<int>(kvovelmora::KvoToVelmoraMaterialNamingRule::KVO_NAME);
%constant int KvoToVelmoraMaterialNamingRule_KVO_UUID = static_cast<int>(kvovelmora::KvoToVelmoraMaterialNamingRule::KVO_UUID);
%constant int InputSignalListener_RECOMMENDED_PRIO = 99;
%constant int InputSignalListener_SEND_SIGNAL_PRIO = 100;
%constant int OutputSignalListener_RECOMMENDED_PRIO = 100;
%constant int QuorlOutputListener_RECOMMENDED_PRIO = 90;
%constant int QuorlKeyboardEventListener_RECOMMENDED_PRIO = 99;

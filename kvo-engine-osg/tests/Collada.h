#pragma once

// COLLADA text for tests of mesh files.

#include <string>

namespace kvoOSG::test {

// A COLLADA file of the points (0, 0, 0), (2, 0, 0), (0, 2, 0) joined by the primitive element
// given, in a node moved by 4 along z, in units of half a metre, y up.
inline std::string collada(const std::string& primitive)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset>
    <unit name="half" meter="0.5"/>
    <up_axis>Y_UP</up_axis>
  </asset>
  <library_geometries>
    <geometry id="part">
      <mesh>
        <source id="part-positions">
          <float_array id="part-positions-array" count="9">0 0 0 2 0 0 0 2 0</float_array>
          <technique_common>
            <accessor source="#part-positions-array" count="3" stride="3">
              <param name="X" type="float"/>
              <param name="Y" type="float"/>
              <param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="part-vertices">
          <input semantic="POSITION" source="#part-positions"/>
        </vertices>
        )" +
           primitive +
           R"(
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene">
      <node id="placed">
        <translate>0 0 4</translate>
        <instance_geometry url="#part"/>
      </node>
    </visual_scene>
  </library_visual_scenes>
  <scene>
    <instance_visual_scene url="#scene"/>
  </scene>
</COLLADA>
)";
}

// One triangle of the three points.
inline const std::string colladaTriangle = R"(<triangles count="1">
          <input semantic="VERTEX" source="#part-vertices" offset="0"/>
          <p>0 1 2</p>
        </triangles>)";

} // namespace kvoOSG::test

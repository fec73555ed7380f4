# velmora_bundle_dependencies(<config.velmora> <variable>)
#
# Sets <variable> to the names of the bundles the configuration's "dependencies" list names, in
# its order, version requirements dropped ("Math==0.16.8" gives Math). The file becomes a
# configure dependency.
function(velmora_bundle_dependencies config variable)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${config})
  file(READ ${config} text)
  set(names)
  if(text MATCHES "dependencies:[ \t\r\n]*\\[([^]]*)\\]")
    string(REGEX MATCHALL "\"[^\"]*\"" entries "${CMAKE_MATCH_1}")
    foreach(entry IN LISTS entries)
      if(NOT entry MATCHES "^\"([A-Za-z_][A-Za-z0-9_]*)")
        message(FATAL_ERROR "${config}: the dependency ${entry} names no bundle")
      endif()
      list(APPEND names ${CMAKE_MATCH_1})
    endforeach()
  elseif(text MATCHES "dependencies:")
    message(FATAL_ERROR "${config}: the dependencies are no list of strings in [ ]")
  endif()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

# velmora_add_bundle(<Name> [SOURCE_DIR <dir>])
#
# Adds the bundle in SOURCE_DIR (default: the calling folder) as the static library
# velmora_bundle_<Name>: the classes velmora-bundlegen generates from model/ (with the model files
# of the bundles its config.velmora depends on, whose libraries it links) plus the hand-written
# src/**/*.cpp. include/ of the bundle, if present, and the generated headers are public. The
# generator reruns when a model file of the bundle or of a dependency, generator.txt or the tool
# changes; it rewrites only the files whose text changed. tests/**/*.cpp become the test program velmora_bundle_<Name>_tests,
# which also sees the shared table checks of bundles/TestSupport.
function(velmora_add_bundle name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "Bundle ${name}: unknown arguments ${ARG_UNPARSED_ARGUMENTS}; its "
                        "dependencies come from its config.velmora")
  endif()
  if(ARG_SOURCE_DIR)
    set(source_dir ${ARG_SOURCE_DIR})
    set(output_dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  else()
    set(source_dir ${CMAKE_CURRENT_SOURCE_DIR})
    set(output_dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(model_dir ${source_dir}/model)
  if(NOT EXISTS ${model_dir}/config.velmora)
    message(FATAL_ERROR "Bundle ${name}: ${model_dir}/config.velmora is missing")
  endif()
  set(target velmora_bundle_${name})
  velmora_bundle_dependencies(${model_dir}/config.velmora dependencies)

  file(GLOB_RECURSE model_files CONFIGURE_DEPENDS ${model_dir}/*.velmora)
  list(REMOVE_ITEM model_files ${model_dir}/config.velmora)
  list(SORT model_files)

  set(dependency_args)
  set(dependency_targets)
  set(all_model_dirs ${model_dir})
  set(all_model_files ${model_files} ${model_dir}/config.velmora)
  foreach(dependency IN LISTS dependencies)
    set(dependency_target velmora_bundle_${dependency})
    if(NOT TARGET ${dependency_target})
      message(FATAL_ERROR "Bundle ${name} needs bundle ${dependency}, which is not added before it")
    endif()
    get_target_property(dirs ${dependency_target} VELMORA_BUNDLE_MODEL_DIRS)
    get_target_property(files ${dependency_target} VELMORA_BUNDLE_MODEL_FILES)
    list(APPEND all_model_dirs ${dirs})
    list(APPEND all_model_files ${files})
    list(APPEND dependency_targets ${dependency_target})
  endforeach()
  list(REMOVE_DUPLICATES all_model_dirs)
  list(REMOVE_DUPLICATES all_model_files)
  foreach(dir IN LISTS all_model_dirs)
    if(NOT dir STREQUAL model_dir)
      list(APPEND dependency_args --dependency ${dir})
    endif()
  endforeach()

  # Globbed, so that adding or removing generator.txt reconfigures.
  file(GLOB directives CONFIGURE_DEPENDS ${source_dir}/generator.txt)
  set(directive_args)
  if(directives)
    set(directive_args --directives ${directives})
    list(APPEND all_model_files ${directives})
  endif()

  # One source per model file and the registration; the headers of the previous run are known
  # from the generator's file list, so that changed headers rebuild what includes them.
  set(generated_sources ${output_dir}/src/${name}Registration.cpp)
  foreach(file IN LISTS model_files)
    file(RELATIVE_PATH relative ${model_dir} ${file})
    list(APPEND generated_sources ${output_dir}/src/${relative}.cpp)
  endforeach()
  set(file_list ${output_dir}/generated-files.txt)
  set(generated_headers)
  if(EXISTS ${file_list})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file_list})
    file(STRINGS ${file_list} listed)
    foreach(file IN LISTS listed)
      if(file MATCHES "\\.h$")
        list(APPEND generated_headers ${output_dir}/${file})
      endif()
    endforeach()
  endif()
  set(stamp ${output_dir}/generated.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${generated_sources} ${generated_headers} ${file_list}
    COMMAND velmora-bundlegen --model ${model_dir} --output ${output_dir} ${dependency_args}
            ${directive_args} --stamp ${stamp}
    DEPENDS velmora-bundlegen ${all_model_files}
    COMMENT "Generating the classes of bundle ${name}"
    VERBATIM)

  file(GLOB_RECURSE hand_written CONFIGURE_DEPENDS ${source_dir}/src/*.cpp)
  add_library(${target} STATIC ${stamp} ${generated_sources} ${hand_written})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${output_dir}>
                                        PRIVATE ${source_dir}/src)
  if(EXISTS ${source_dir}/include)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${source_dir}/include>)
  endif()
  target_link_libraries(${target} PUBLIC velmora_runtime ${dependency_targets})
  velmora_library_defaults(${target})
  # Generated classes run as a model is loaded, not as it is stepped.
  velmora_sanitized_level(${target} OFF)
  # The source tree's model folder, for the build tree's own programs.
  target_compile_definitions(${target} PUBLIC
    $<BUILD_INTERFACE:VELMORA_BUNDLE_${name}_MODEL_DIR="${model_dir}">)
  if(name IN_LIST VELMORA_BUILTIN_BUNDLES)
    # A built-in bundle is installed as KvoVelmora::bundle_<Name>, with its hand-written and
    # generated headers, and its model files in the install's folder of bundles.
    velmora_install_library(${target} bundle_${name})
    if(EXISTS ${source_dir}/include)
      install(DIRECTORY ${source_dir}/include/ DESTINATION ${VELMORA_INSTALL_INCLUDEDIR})
    endif()
    install(DIRECTORY ${output_dir}/velmora/ DESTINATION ${VELMORA_INSTALL_INCLUDEDIR}/velmora
            FILES_MATCHING PATTERN "*.h")
    install(DIRECTORY ${model_dir}/ DESTINATION ${VELMORA_INSTALL_BUNDLEDIR}/${name}
            FILES_MATCHING PATTERN "*.velmora")
  endif()
  set_target_properties(${target} PROPERTIES
    VELMORA_BUNDLE_MODEL_DIRS "${all_model_dirs}"
    VELMORA_BUNDLE_MODEL_FILES "${all_model_files}")

  if(VELMORA_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${source_dir}/tests/*.cpp)
    if(tests)
      velmora_add_test_executable(${target}_tests SOURCES ${tests} DEPS ${target} velmora_core_api)
      # The table checks every bundle's tests share.
      target_include_directories(${target}_tests PRIVATE ${PROJECT_SOURCE_DIR}/bundles/TestSupport)
      target_compile_definitions(${target}_tests PRIVATE
        VELMORA_TEST_DATA_DIR="${source_dir}/tests/data")
    endif()
  endif()
endfunction()

# pq_add_tuning_library(<target> NAME <file name without .so> DATA <folder with graph/, values/ and blocks/>)
#
# Runs pqgen over the data and links what it writes with the core. At most one call in a directory.
function(pq_add_tuning_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;DATA" "")
    set(core "${PROJECT_SOURCE_DIR}/core")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}")
    set(sources "${out}/graph.cpp" "${out}/values.cpp" "${out}/values/variants.cpp")
    set(resources "${out}/core/base_image.bin" "${out}/values/value_tables.bin")

    # The list is an input too, so that removing a file runs pqgen again.
    file(GLOB_RECURSE data CONFIGURE_DEPENDS "${arg_DATA}/graph/*" "${arg_DATA}/values/*" "${arg_DATA}/blocks/*")
    list(FILTER data INCLUDE REGEX "\\.ya?ml$")
    file(CONFIGURE OUTPUT "${out}.inputs" CONTENT "${data}" @ONLY)

    # pqgen leaves unchanged files alone, so one changed number recompiles little.
    add_custom_command(
        OUTPUT "${out}.stamp"
        BYPRODUCTS ${sources} ${resources}
        COMMAND pqgen "${arg_DATA}" "${out}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${out}.stamp"
        DEPENDS pqgen ${data} "${out}.inputs"
        COMMENT "Compiling the tuning data of ${arg_NAME}"
        VERBATIM)
    add_custom_target(${target}_data DEPENDS "${out}.stamp")

    set_source_files_properties("${core}/resources.cpp" PROPERTIES OBJECT_DEPENDS "${resources}")

    # Initialisers run in link order: the nodes' child maps, then the algorithm maps.
    add_library(${target} SHARED
        ${sources} "${core}/log.cpp" "${core}/request.cpp" "${core}/resources.cpp" "${core}/walk.cpp"
        "${core}/PqSettingPlatform.cpp")
    add_dependencies(${target} ${target}_data)
    set_target_properties(${target} PROPERTIES
        PREFIX "" OUTPUT_NAME "${arg_NAME}" LINK_DEPENDS "${core}/exports.map" BUILD_WITH_INSTALL_RPATH ON)
    if(NOT PQ_SYSTEM_PLATFORM)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
    target_include_directories(${target}
        PUBLIC "${PROJECT_SOURCE_DIR}/include" PRIVATE "${PROJECT_SOURCE_DIR}" "${out}")
    target_compile_definitions(${target} PRIVATE PQ_GENERATED_DIR="${out}")
    target_compile_options(${target} PRIVATE -fno-exceptions)
    target_link_libraries(${target} PRIVATE pq_platform)
    # -Bsymbolic-functions: our calls stay ours if another sensor's library exports the same names.
    target_link_options(${target} PRIVATE
        "LINKER:--version-script=${core}/exports.map" LINKER:--build-id LINKER:-Bsymbolic-functions)
endfunction()

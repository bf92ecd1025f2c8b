# pq_add_tuning_library(<target> NAME <file name without .so> DATA <folder with graph/, values/ and blocks/>)
#
# Runs pqgen over the data and links what it writes with the core. At most one call in a directory.
#
# pq_add_tuning_data(<target> DATA <folder> OUTPUT <folder> COMMENT <text> [BYPRODUCTS <file>...])
#
# The step alone: a target that runs pqgen over DATA into OUTPUT whenever the data's content has changed since it
# last ran, and only then. BYPRODUCTS are the files of OUTPUT that the build goes on to use.
#
# cmake -D DATA=<folder> -D LIST=<file> -P TuningLibrary.cmake
#
# Run as a script, this file lists every file and folder under the data's graph/, values/ and blocks/, with its size
# and its digest, into LIST, and leaves LIST alone if it already holds that. So LIST's time moves when the data's
# content does, and only then, whatever the times of the data's files say: `cp -p`, `tar x`, `rsync -t` and a
# checkout of an older commit all leave a changed file with a time older than the last build.

function(pq_list_tuning_data data list)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${data}"
        "${data}/graph/*" "${data}/values/*" "${data}/blocks/*")
    list(SORT entries)
    set(listing "")
    set(contents "")
    foreach(folder graph values blocks)
        if(NOT IS_DIRECTORY "${data}/${folder}")
            string(APPEND listing "no ${folder}/\n")
        endif()
    endforeach()
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${data}/${entry}")
            string(APPEND listing "${entry}/\n")
            continue()
        endif()
        if(NOT EXISTS "${data}/${entry}")
            string(APPEND listing "${entry} leads nowhere\n")
            continue()
        endif()
        # An empty file's content is known, and a FIFO, which has no size either, must not be opened: pqgen names it.
        file(SIZE "${data}/${entry}" size)
        string(APPEND listing "${entry} ${size}\n")
        if(size GREATER 0)
            list(APPEND contents "${entry}")
        endif()
    endforeach()
    # One process digests them all; a file that it cannot read is left to pqgen, which names it.
    if(contents)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E sha256sum ${contents}
            WORKING_DIRECTORY "${data}" OUTPUT_VARIABLE digests ERROR_VARIABLE unread)
        string(APPEND listing "${digests}${unread}")
    endif()

    if(EXISTS "${list}")
        file(READ "${list}" held)
        if(held STREQUAL listing)
            return()
        endif()
    endif()
    file(WRITE "${list}" "${listing}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    pq_list_tuning_data("${DATA}" "${LIST}")
    return()
endif()

function(pq_add_tuning_data target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DATA;OUTPUT;COMMENT" "BYPRODUCTS")
    set(list "${arg_OUTPUT}.inputs")
    set(stamp "${arg_OUTPUT}.stamp")

    # Runs on every build, and takes some milliseconds. It rewrites the list only when the data has changed, so
    # that only then is pqgen run again.
    add_custom_target(${target}_inputs
        COMMAND "${CMAKE_COMMAND}" -D "DATA=${arg_DATA}" -D "LIST=${list}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        BYPRODUCTS "${list}"
        COMMENT "Looking for changes in ${arg_COMMENT}"
        VERBATIM)

    # pqgen leaves unchanged files alone, so one changed number recompiles little.
    add_custom_command(
        OUTPUT "${stamp}"
        BYPRODUCTS ${arg_BYPRODUCTS}
        COMMAND pqgen "${arg_DATA}" "${arg_OUTPUT}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS pqgen "${list}"
        COMMENT "Compiling ${arg_COMMENT}"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_inputs)
endfunction()

function(pq_add_tuning_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;DATA" "")
    set(core "${PROJECT_SOURCE_DIR}/core")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}")
    set(sources "${out}/graph.cpp" "${out}/values.cpp" "${out}/values/variants.cpp")
    set(resources "${out}/core/base_image.bin" "${out}/values/value_tables.bin")
    # The units include a source for each node and the header of the variants. Declared as what pqgen writes too,
    # the build compiles a unit again in the same run where pqgen rewrites one of them, even one edited by hand
    # that it puts back, which leaves the unit as it was. Which there are depends on the data: each build lists
    # them again, and configures anew where the list has changed.
    file(GLOB included CONFIGURE_DEPENDS "${out}/graph/*.cpp" "${out}/values/*/*.cpp" "${out}/values/*.h")

    pq_add_tuning_data(${target}_data DATA "${arg_DATA}" OUTPUT "${out}"
        COMMENT "the tuning data of ${arg_NAME}" BYPRODUCTS ${sources} ${resources} ${included})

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

# One short play of tools/playtest: the hunter plays sniper level 1 for one seed, wins it and the
# table says so with the clock he left; a level the game does not have is refused by name before
# any game starts. Run by ctest (Tools.Playtest) with PYTHON, TOOL and GAME set.
foreach(var PYTHON TOOL GAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "playtest_check.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND ${PYTHON} ${TOOL} --levels sniper1 --seeds 1 --players hunter -j 1 --game ${GAME}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tools/playtest ended with ${status}\n${out}\n${err}")
endif()
# The row of the level and seed: idle not played, the hunter won with a clock left and a share of it.
set(row "sniper +1 +1 +won +[0-9]+ +0\\.[0-9][0-9] +[1-9][0-9]*")
foreach(expected "mode +level +seed +idle escape" "${row}" "Summary per level" "sniper +1 +1 +1/1 ")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "tools/playtest printed no line matching \"${expected}\":\n${out}")
  endif()
endforeach()

execute_process(
  COMMAND ${PYTHON} ${TOOL} --levels sniper9 --seeds 1 --game ${GAME}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 2 OR NOT err MATCHES "level 'sniper9'.*out of range \\(1 to 8\\)")
  message(FATAL_ERROR "tools/playtest --levels sniper9 should be refused by name (status ${status}):\n${err}")
endif()

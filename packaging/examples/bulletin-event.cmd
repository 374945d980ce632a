@echo off
rem Nightly event: writes the top-ten bulletin VZBG10.TXT in the game folder
rem given as the first argument:
rem   "C:\Program Files\Skarnvel Tools\bulletin-event.cmd" C:\DOORS\SKARNVEL
rem Keep this file beside bulletin.exe in a folder that only administrators
rem may change, never in the game folder: it runs the bulletin.exe beside
rem it, and whoever may write the folder a program is run from may replace
rem the program. Each run adds a dated line, the program's output and its
rem status to the log. Status 32 (the board has VZBG10.TXT open just then)
rem is tried again, up to 5 runs 5 seconds apart. The exit status is
rem bulletin.exe's last one, or one of this file's own:
rem   241  no game folder given (the usage is shown)
rem   242  the game folder cannot be entered
rem   243  the log cannot be written (bulletin.exe ran all the same, its
rem        output went to the console)
rem   244  no USERFILE.VZ in the game folder ("Can't find USERFILE.VZ!")
setlocal
rem The log: a file in a folder only the account that runs this may write
rem (anyone who may write the folder could put a link there at the log's
rem name to another file, and each run would add to that file). Empty:
rem %LOCALAPPDATA%\Skarnvel\bulletin.log.
set "log="
if "%~1"=="" goto usage
if not defined log set "log=%LOCALAPPDATA%\Skarnvel\bulletin.log"
for %%f in ("%log%") do if not exist "%%~dpf" mkdir "%%~dpf" >nul 2>&1
set "log_failed="
set "missing="
rem Each run's lines go to this file beside the log first, then are added
rem to the log with copy, whose status says whether the log took them.
set "out=%log%.run"
(call )
pushd "%~1" 2>nul
if errorlevel 1 goto no_folder
set runs=0
:run
set /a runs+=1
del "%out%" >nul 2>&1
>"%out%" echo %DATE% %TIME% bulletin.exe in %CD%, run %runs% 2>nul
if not exist "%out%" goto run_to_console
"%~dp0bulletin.exe" >>"%out%" 2>&1
set status=%ERRORLEVEL%
find "Can't find USERFILE.VZ!" "%out%" >nul 2>&1
if not errorlevel 1 set "missing=1"
call :add_to_log
goto ran
:run_to_console
set "log_failed=1"
"%~dp0bulletin.exe"
set status=%ERRORLEVEL%
:ran
if not "%status%"=="32" goto done
if %runs% geq 5 goto done
rem timeout refuses to wait when its input is not a console; ping waits too.
timeout /t 5 /nobreak >nul 2>&1
if errorlevel 1 ping -n 6 127.0.0.1 >nul
goto run
:done
popd
>"%out%" echo %DATE% %TIME% status %status% 2>nul
call :add_to_log
if not "%status%"=="0" exit /b %status%
if defined missing (
  >&2 echo bulletin-event: no USERFILE.VZ in the game folder %1
  exit /b 244
)
if defined log_failed (
  >&2 echo bulletin-event: the log %log% cannot be written
  exit /b 243
)
exit /b 0

:usage
>&2 echo Usage: bulletin-event.cmd GAME-FOLDER
>&2 echo Runs bulletin.exe from this file's folder in GAME-FOLDER and adds its
>&2 echo output and status to the log (log= near the top of this file).
exit /b 241

:no_folder
>"%out%" echo %DATE% %TIME% the game folder %1 cannot be entered 2>nul
call :add_to_log
>&2 echo bulletin-event: the game folder %1 cannot be entered
exit /b 242

rem Adds the lines in the run's file to the log; when the log cannot take
rem them, they go to the console and the log's failure is noted.
:add_to_log
if not exist "%out%" exit /b 0
(call )
if exist "%log%" copy /b "%log%"+"%out%" "%log%" >nul 2>&1
if not exist "%log%" copy /b "%out%" "%log%" >nul 2>&1
if errorlevel 1 (
  set "log_failed=1"
  type "%out%"
)
del "%out%" >nul 2>&1
exit /b 0

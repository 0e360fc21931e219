# PowerShell argument completer for tolvane. Load it in a session, or from $PROFILE:
#   . "C:\Program Files\tolvane\tolvane.ps1"
# It completes the options, the -o verbs, the -s names and numbers, the -w values, "infinite"
# for -t, folders for -d and files for FILE.

Register-ArgumentCompleter -Native -CommandName tolvane, tolvane.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    $verbs = 'open', 'edit', 'explore', 'find', 'print', 'runas', 'properties'
    $shows = @('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11',
        'SW_HIDE', 'Hide', 'SW_SHOWNORMAL', 'ShowNormal', 'SW_NORMAL', 'Normal',
        'SW_SHOWMINIMIZED', 'ShowMinimized', 'Minimized', 'SW_SHOWMAXIMIZED', 'ShowMaximized',
        'Maximized', 'Maximize', 'SW_SHOWNOACTIVATE', 'ShowNoActivate', 'NoActivate', 'SW_SHOW',
        'Show', 'SW_MINIMIZE', 'Minimize', 'SW_SHOWMINNOACTIVE', 'ShowMinNoActive', 'MinNoActive',
        'SW_SHOWNA', 'ShowNA', 'SW_RESTORE', 'Restore', 'SW_SHOWDEFAULT', 'ShowDefault',
        'SW_FORCEMINIMIZE', 'ForceMinimize')
    $options = '-o', '--operation', '-p', '--params', '-d', '--directory', '-s', '--show-cmd',
        '-w', '--wait', '-t', '--wait-time', '-hwnd', '--window-handle', '-h', '--help',
        '-V', '--version', '--license', '--home', '--source'

    # The words that end before the cursor: the last of them is the one before the word being
    # completed (which ends at the cursor, or is empty after a blank).
    $words = @($commandAst.CommandElements | Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.Extent.Text })
    $previous = if ($words.Count -gt 1) { $words[-1] } else { '' }

    $candidates = switch -CaseSensitive ($previous) {
        { $_ -in '-o', '/o', '--operation' } { $verbs; break }
        { $_ -in '-s', '/s', '--show-cmd' } { $shows; break }
        { $_ -in '-w', '/w', '--wait' } { @('finish', 'idle') + $options; break }
        { $_ -in '-t', '/t', '--wait-time' } { @('infinite'); break }
        { $_ -in '-d', '/d', '--directory' } {
            Get-ChildItem -Directory -Path "$wordToComplete*" -ErrorAction SilentlyContinue |
                ForEach-Object { $_.FullName }
            break
        }
        { $_ -in '-p', '/p', '--params', '-hwnd', '/hwnd', '--window-handle' } { @(); break }
        default {
            if ($wordToComplete -like '-*') { $options }
            else {
                Get-ChildItem -Path "$wordToComplete*" -ErrorAction SilentlyContinue |
                    ForEach-Object { $_.FullName }
            }
        }
    }
    $candidates | Where-Object { $_ -like "$wordToComplete*" } | ForEach-Object {
        $text = if ($_ -match '\s') { "'" + $_ + "'" } else { $_ }
        [System.Management.Automation.CompletionResult]::new($text, $_, 'ParameterValue', $_)
    }
}

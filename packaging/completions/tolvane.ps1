# PowerShell argument completer for tolvane. Load it in a session, or from $PROFILE:
#   . "C:\path\to\tolvane\tolvane.ps1"
# It completes the options, the -o verbs, the -s names and numbers (in any letter case), the -w
# values, "infinite" for -t, folders for -d and files for FILE, each also in the -o=VALUE and
# --operation=VALUE forms. Windows PowerShell 5.1 does not call a native command's completer
# for a word that begins with "-", so options complete there only in PowerShell 7.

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

    # A text as one PowerShell argument: as it is when it holds nothing PowerShell reads
    # specially, else in single quotes with every single quote (PowerShell also takes the
    # typographic ones for quotes) doubled. Characters: blanks, quotes, $ ` ( ) { } [ ] ; , & |
    # @ # < > and a leading dash-like character.
    function Format-TolvaneArgument([string]$text) {
        if ($text -cmatch '[\s''"`$(){}\[\];,&|@#<>\u2018-\u201E]' -or $text -cmatch '^[\u2013-\u2015]' -or
            $text -eq '') {
            return "'" + ($text -replace '([''\u2018-\u201B])', '$1$1') + "'"
        }
        return $text
    }

    # The files (or with -Directory the folders) whose names begin with the typed text, written
    # as typed: relative to the current folder when the text is relative, with its folder part
    # kept as it stands. No wildcards: a name holding [ ] * ? is matched as it is written.
    function Get-TolvanePath([string]$typed, [switch]$Directory) {
        $folder = ''
        if ($typed -match '^(.*[\\/])') { $folder = $Matches[1] }
        $leaf = $typed.Substring($folder.Length)
        $where = if ($folder) { $folder } else { '.' }
        Get-ChildItem -LiteralPath $where -Force -Directory:$Directory -ErrorAction SilentlyContinue |
            Where-Object { $_.Name.StartsWith($leaf, [System.StringComparison]::OrdinalIgnoreCase) } |
            ForEach-Object { $folder + $_.Name }
    }

    # The values of an option, or $null for an option without a list (its value is free text).
    # The comma keeps an empty or one-item list a list.
    function Get-TolvaneValues([string]$option, [string]$typed) {
        if ($option -cin '-o', '/o', '--operation') { return , $verbs }
        if ($option -cin '-s', '/s', '--show-cmd') { return , $shows }
        if ($option -cin '-w', '/w', '--wait') { return , @('finish', 'idle') }
        if ($option -cin '-t', '/t', '--wait-time') { return , @('infinite') }
        if ($option -cin '-d', '/d', '--directory') { return , @(Get-TolvanePath $typed -Directory) }
        return $null
    }

    # The words that end before the cursor: the last of them is the one before the word being
    # completed (which ends at the cursor, or is empty after a blank).
    $words = @($commandAst.CommandElements | Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.Extent.Text })
    $previous = if ($words.Count -gt 1) { $words[-1] } else { '' }

    $results = @()
    if ($wordToComplete -cmatch '^(--?[A-Za-z?][\w-]*|/[A-Za-z?]\w*)=(.*)$') {
        # -o=VALUE, --operation=VALUE: the option stays, its value is completed.
        $option = $Matches[1]
        $typed = $Matches[2]
        $values = Get-TolvaneValues $option $typed
        foreach ($value in @($values)) {
            if ($null -ne $value -and $value.StartsWith($typed, [System.StringComparison]::OrdinalIgnoreCase)) {
                $results += , @(($option + '=' + (Format-TolvaneArgument $value)), $value, 'ParameterValue')
            }
        }
    } else {
        $values = Get-TolvaneValues $previous $wordToComplete
        # The value of -w is optional: an option may follow it as well.
        $isWait = $previous -cin '-w', '/w', '--wait'
        foreach ($value in @($values)) {
            if ($null -ne $value -and $value.StartsWith($wordToComplete, [System.StringComparison]::OrdinalIgnoreCase)) {
                $results += , @((Format-TolvaneArgument $value), $value, 'ParameterValue')
            }
        }
        if ($previous -cin '-p', '/p', '--params', '-hwnd', '/hwnd', '--window-handle') {
            # Free text: nothing to offer.
        } elseif ($isWait -or ($null -eq $values -and $wordToComplete.StartsWith('-'))) {
            foreach ($option in $options) {
                if ($option.StartsWith($wordToComplete, [System.StringComparison]::Ordinal)) {
                    $results += , @($option, $option, 'ParameterName')
                }
            }
        } elseif ($null -eq $values) {
            foreach ($path in @(Get-TolvanePath $wordToComplete)) {
                $results += , @((Format-TolvaneArgument $path), $path, 'ParameterValue')
            }
        }
    }
    foreach ($r in $results) {
        [System.Management.Automation.CompletionResult]::new($r[0], $r[1], $r[2], $r[1])
    }
}

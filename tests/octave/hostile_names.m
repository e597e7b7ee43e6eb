function names = hostile_names ()
  % HOSTILE_NAMES  File and folder names a shell or a plotting program would
  % read as commands or split: each one, written where a name is asked for,
  % must land as that one name and run nothing.  A command among them
  % touches the file MARK in the current folder.
  names = {'b''; system "touch MARK"; set output ''c', 'with space', '$(touch MARK)', ...
           '`touch MARK`', sprintf('new\nline'), 'semi;colon', 'quo"te\\'};
end

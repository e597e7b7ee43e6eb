function check (condition, what)
  % CHECK  The tests' one check: fails the running test unless condition holds.
  %   check (condition, what) raises an error naming the test script that
  %   called it and what, when condition is false (or empty).
  if ~(islogical (condition) || isnumeric (condition)) || isempty (condition) || ~all (condition(:))
    caller = dbstack (1);
    if isempty (caller)
      name = 'check';
    else
      name = caller(1).name;
    end
    error ('check:failed', '%s: %s', name, what);
  end
end
